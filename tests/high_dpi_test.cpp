// SPDX-License-Identifier: GPL-3.0-or-later

// Run at several scale factors (see CMakeLists.txt): the window must look
// the same at each, only sharper.
#include "support/window_fixture.h"

#include "ui/pictures.h"

#include <QLabel>
#include <QStyleOptionButton>

#include <cmath>

// At ratio r the device size is 102r × 398r, rounded: 1.25 gives 127.5 × 497.5, which becomes 128
// × 498. The device-independent size stays within half a pixel of 102 × 398 at every ratio.
TEST(Pictures, EveryRatioGetsItsOwnDevicePixels) {
    const QImage large(":/images/banner@2x.jpg");
    ASSERT_EQ(large.size(), QSize(204, 796));
    const struct {
        qreal ratio;
        QSize device;
    } cases[] = {{1, {102, 398}}, {1.25, {128, 498}}, {1.5, {153, 597}}, {2, {204, 796}}};
    for (const auto& c : cases) {
        const QPixmap picture = keswold::picture(":/images/banner.jpg", c.ratio);
        EXPECT_EQ(picture.size(), c.device) << c.ratio;
        EXPECT_EQ(picture.devicePixelRatio(), c.ratio);
        const QSizeF shown = picture.deviceIndependentSize();
        EXPECT_LT(std::abs(shown.width() - 102), 0.5) << c.ratio;
        EXPECT_LT(std::abs(shown.height() - 398), 0.5) << c.ratio;
    }
    // At 2 the double-size copy is shown pixel for pixel; at 1 the plain one.
    EXPECT_EQ(keswold::picture(":/images/banner.jpg", 2).toImage().convertToFormat(large.format()),
              large);
    const QImage plain(":/images/banner.jpg");
    EXPECT_EQ(keswold::picture(":/images/banner.jpg", 1).toImage().convertToFormat(plain.format()),
              plain);

    // Pictures without a double-size copy are scaled up; missing ones are
    // no picture at all.
    EXPECT_EQ(keswold::picture(":/images/icon-32.png", 2).size(), QSize(64, 64));
    // A path with no image behind it gives a null pixmap rather than an error.
    EXPECT_TRUE(keswold::picture(":/images/none.png", 2).isNull());
}

using HighDpi = WindowTest;

TEST_F(HighDpi, BannerMatchesTheScreen) {
    // The ratio comes from the window, so this test follows whichever scale factor the run uses.
    const qreal ratio = window->devicePixelRatioF();
    auto* banner = control<QLabel>("Picture1");
    const QPixmap shown = banner->pixmap();
    EXPECT_EQ(shown.devicePixelRatio(), ratio);
    // The banner's device pixels are its 102 × 398 logical size times the window's ratio, rounded.
    EXPECT_EQ(shown.size(), (QSizeF(102, 398) * ratio).toSize());
}

TEST_F(HighDpi, EveryCaptionFitsItsControl) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty())
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // The contents rectangle is asked for by control type, since the style sets aside room for
        // a check box's or radio button's indicator.
        const QStyle::SubElement contents =
            qobject_cast<QCheckBox*>(button)      ? QStyle::SE_CheckBoxContents
            : qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                  : QStyle::SE_PushButtonContents;
        const QRect room = button->style()->subElementRect(contents, &option, button);
        // A tight bounding box measures only the ink, so side bearings cannot make a caption look
        // too wide.
        const QRectF ink = QFontMetricsF(button->font()).tightBoundingRect(button->text());
        EXPECT_LE(ink.width(), room.width()) << button->objectName().toStdString();
        EXPECT_LE(QFontMetricsF(button->font()).height(), room.height())
            << button->objectName().toStdString();
    }
    for (const char* name : {"lblHowManyChars", "lblNumPW1"}) {
        auto* label = control<QLabel>(name);
        const QFontMetricsF metrics(label->font());
        // For labels the ink's right edge, not its width, must stay within the contents, so text
        // that starts offset still counts.
        EXPECT_LE(metrics.tightBoundingRect(label->text()).right(), label->contentsRect().width())
            << name;
        EXPECT_LE(metrics.height(), label->contentsRect().height()) << name;
    }
    // The fields show their longest text whole.
    for (const auto& [name, longest] :
         {std::pair{"txtLength", "88"}, std::pair{"txtTotalPasswords", "8888"}}) {
        QLineEdit* edit = field(name);
        edit->setText(longest);
        // Four pixels are held back from the contents width for the line edit's own inner margin.
        EXPECT_LE(QFontMetricsF(edit->font()).horizontalAdvance(longest),
                  edit->contentsRect().width() - 4)
            << name;
        EXPECT_LE(QFontMetricsF(edit->font()).height(), edit->contentsRect().height()) << name;
    }
}
