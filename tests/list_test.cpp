// SPDX-License-Identifier: GPL-3.0-or-later

// The password list as the user sees and uses it: what it paints for every
// code a password can hold, and how its one selected entry behaves.
#include "support/window_fixture.h"

#include <QImage>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace {

// The list as painted, one picture per entry, each entry scrolled into view
// on its own. Nothing is selected and the list has no focus, so the rows
// differ only by what they hold.
std::vector<QImage> paintedRows(QListView* list, const std::vector<std::string>& entries,
                                keswold::PasswordListModel& model) {
    model.replace(entries);
    list->setModel(&model);
    std::vector<QImage> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        list->scrollTo(index, QAbstractItemView::PositionAtTop);
        rows.push_back(list->viewport()->grab(list->visualRect(index)).toImage());
    }
    return rows;
}

// The columns of a painted row that hold any ink, that is any colour but
// the row's own background (taken at its right end, past the text).
std::vector<bool> inkColumns(const QImage& row) {
    const QRgb background = row.pixel(row.width() - 1, row.height() / 2);
    std::vector<bool> ink(static_cast<std::size_t>(row.width()), false);
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x)
            if (row.pixel(x, y) != background)
                ink[static_cast<std::size_t>(x)] = true;
    return ink;
}

// The codes that faces do not show apart, drawn as pictures of their own:
// the control codes, the no-break space, the soft hyphen and the five codes
// Windows-1252 leaves unassigned.
bool isDrawn(int code) {
    return code < 32 || code == 127 || code == 0xA0 || code == 0xAD || code == 0x81 ||
           code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D;
}

// WCAG 2.1's relative luminance of a colour and the contrast of two.
double luminance(QRgb colour) {
    const auto linear = [](int value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour of a painted row at its right end, past the text.
QRgb background(const QImage& row) {
    return row.pixel(row.width() - 3, row.height() / 2);
}

} // namespace

class ListTest : public WindowTest {
  protected:
    QListView* list() const { return control<QListView>("lstPasswords"); }
    keswold::PasswordListModel model;
};

TEST_F(ListTest, EveryCodeLeavesInkAndEachPictureItsOwn) {
    std::vector<std::string> entries;
    for (int code = 0; code <= 254; ++code)
        entries.emplace_back(1, static_cast<char>(code));
    const std::vector<QImage> rows = paintedRows(list(), entries, model);
    ASSERT_EQ(rows.size(), 255u);

    const QImage& space = rows[32];
    for (int code = 0; code <= 254; ++code) {
        if (code != 32) {
            EXPECT_TRUE(rows[code] != space) << "code " << code << " looks like a space";
        }
    }
    for (int a = 0; a <= 254; ++a) {
        if (!isDrawn(a))
            continue;
        EXPECT_TRUE(rows[a] != rows['-']) << "code " << a << " looks like a hyphen";
        // A picture reaching the row's edge would be cut off there.
        const QImage& row = rows[a];
        for (const int y : {0, row.height() - 1}) {
            for (int x = 0; x < row.width(); ++x)
                ASSERT_EQ(row.pixel(x, y), background(row))
                    << "code " << a << " at " << x << "," << y;
        }
        for (int b = a + 1; b <= 254; ++b) {
            if (isDrawn(b)) {
                EXPECT_TRUE(rows[a] != rows[b]) << "codes " << a << " and " << b << " look alike";
            }
        }
    }
}

TEST_F(ListTest, EveryCodeKeepsToItsColumn) {
    // Between two letters, whatever the middle code is, the second letter
    // stands where it stands with a space in the middle.
    std::vector<std::string> entries;
    for (int code = 0; code <= 254; ++code)
        entries.push_back(std::string("H") + static_cast<char>(code) + "H");
    const std::vector<QImage> rows = paintedRows(list(), entries, model);

    const std::vector<bool> spaceInk = inkColumns(rows[32]);
    // The second H: the last run of ink in the row with the space.
    int last = static_cast<int>(spaceInk.size()) - 1;
    while (last > 0 && !spaceInk[static_cast<std::size_t>(last)])
        --last;
    int secondH = last;
    while (secondH > 0 && spaceInk[static_cast<std::size_t>(secondH - 1)])
        --secondH;
    ASSERT_GT(secondH, 0);
    const QRect tail(secondH, 0, rows[32].width() - secondH, rows[32].height());
    for (int code = 0; code <= 254; ++code)
        EXPECT_TRUE(rows[code].copy(tail) == rows[32].copy(tail)) << "code " << code;
}

TEST_F(ListTest, PrintableTextLooksAsInAPlainList) {
    // Same pixels, so the same row height, margins and baseline too.
    const std::vector<std::string> entries = {"AbcXyz019", "Hello, World!", "~|}{`_^]\\[@?"};
    const std::vector<QImage> ours = paintedRows(list(), entries, model);
    QAbstractItemDelegate* own = list()->itemDelegate();
    QStyledItemDelegate plain;
    list()->setItemDelegate(&plain);
    const std::vector<QImage> theirs = paintedRows(list(), entries, model);
    list()->setItemDelegate(own);
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_TRUE(ours[i] == theirs[i]) << entries[i];
}

TEST_F(ListTest, SelectedEntryAndFocusMarkStandOutFromTheList) {
    model.replace({"Kx7pQ", "Kx7pQ", "Kx7pQ"});
    QListView* view = list();
    view->setModel(&model);
    const auto row = [&](int r) {
        return view->viewport()->grab(view->visualRect(model.index(r, 0))).toImage();
    };
    const QImage plain = row(0);
    const QRgb blue = background(plain);
    ASSERT_EQ(blue, qRgb(44, 116, 182));

    view->selectionModel()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    const QImage selected = row(1);
    EXPECT_GE(contrast(background(selected), blue), 3.0) << "the selected entry against the list";
    // The text: its solid pixels, not the smoothed edges.
    double text = 1;
    for (int y = 0; y < selected.height(); ++y)
        for (int x = 0; x < selected.width(); ++x)
            text = std::max(text, contrast(selected.pixel(x, y), background(selected)));
    EXPECT_GE(text, 4.5) << "the selected entry's text";
    EXPECT_TRUE(row(0) == plain && row(2) == plain) << "the other entries are as they were";

    // A focus mark for the current entry, selected or not, once the list has
    // the focus; every pixel of it stands out from its row.
    window->activateWindow();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }));
    for (const int current : {1, 0}) {
        view->selectionModel()->setCurrentIndex(model.index(current, 0),
                                                QItemSelectionModel::NoUpdate);
        const QImage before = current == 1 ? selected : plain;
        const QImage marked = row(current);
        int markPixels = 0;
        for (int y = 0; y < marked.height(); ++y) {
            for (int x = 0; x < marked.width(); ++x) {
                if (marked.pixel(x, y) == before.pixel(x, y))
                    continue;
                ++markPixels;
                EXPECT_GE(contrast(marked.pixel(x, y), background(before)), 3.0)
                    << "entry " << current << " at " << x << "," << y;
            }
        }
        EXPECT_GT(markPixels, marked.width() / 2) << "no focus mark on entry " << current;
    }
    view->clearFocus();
    EXPECT_TRUE(row(0) == plain) << "no mark once the list has lost the focus";
}

TEST_F(ListTest, OneEntryStaysSelectedUntilTheNextBatch) {
    type("txtTotalPasswords", "3");
    click("cmdGenerate");
    QListView* view = list();
    QWidget* area = view->viewport();
    const auto rowAt = [&](int row) {
        return view->visualRect(view->model()->index(row, 0)).center();
    };
    const QPoint belowEntries(area->width() / 2, area->height() - 3);
    ASSERT_FALSE(view->indexAt(belowEntries).isValid()) << "the list has no room below its entries";
    const auto selected = [&] {
        std::set<int> rows;
        for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
            rows.insert(index.row());
        return rows;
    };

    EXPECT_EQ(selected(), std::set<int>{});
    QTest::mouseClick(area, Qt::LeftButton, {}, belowEntries);
    EXPECT_EQ(selected(), std::set<int>{}) << "a click below the entries selects nothing";

    const struct {
        const char* what;
        std::function<void()> act;
        int row;
    } steps[] = {
        {"click on an entry", [&] { QTest::mouseClick(area, Qt::LeftButton, {}, rowAt(1)); }, 1},
        {"click below the entries",
         [&] { QTest::mouseClick(area, Qt::LeftButton, {}, belowEntries); }, 1},
        {"Ctrl+click on the selected entry",
         [&] { QTest::mouseClick(area, Qt::LeftButton, Qt::ControlModifier, rowAt(1)); }, 1},
        {"Ctrl+Space on the selected entry",
         [&] { QTest::keyClick(view, Qt::Key_Space, Qt::ControlModifier); }, 1},
        {"Ctrl+click on another entry",
         [&] { QTest::mouseClick(area, Qt::LeftButton, Qt::ControlModifier, rowAt(0)); }, 0},
        {"arrow down", [&] { QTest::keyClick(view, Qt::Key_Down); }, 1},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(selected(), std::set<int>{step.row}) << step.what;
    }

    click("cmdGenerate");
    EXPECT_EQ(selected(), std::set<int>{}) << "a new batch starts with nothing selected";
}
