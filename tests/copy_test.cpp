// SPDX-License-Identifier: GPL-3.0-or-later

// Copying a password from the list: the real characters, marked secret for
// clipboard managers, and cleared again after a delay or when the window goes.
#include "support/window_fixture.h"

#include "ui/byte_text.h"
#include "ui/clipboard_guard.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace std::literals;

namespace {

// The first three passwords of the fixture's batch as the clipboard must hold
// them: every byte as its Windows-1252 character, control codes as themselves.
const QString kCopied[] = {
    utf16(u"\u00E5\u201C\u00A3\u00FA\035\u00A6\u00EE@\u00E5\u00DE\u00A2\u00DD\u00C0"
          u"\u00EDD\u017Dy\u00F3\u00FAbI\u00AD!X\u00B4\006-F[\u00E0\u01788\u00B2&_\032"
          u"\u00D1\u00A2\u00A8U[b\u00A0\u00E3\u00A7\u2039\036h%\u00EC\u00A1\u2019\u02DC"
          u"8\u00B9\u00A6\023\u00B3\u201EA\215,m\u00CET\217\u20309$\u00BD4\u00E3(\u00C6"
          u"\u00D0w\033\u00D7!\005\u00C6\u201D\u00CF\215\177Wk\011\u00F2\u00C6\u00DB"
          u"\u00F3\u00D0M\032%\\\u00C1\u00B3"sv),
    utf16(u"sa\012,m*\033\u00AC\u00C7\u00F5\u00D1d\u201EJ\220\024\u00CD\u00B1\034\u00C1"
          u"*\\\u00F1#\025RK\030\u00D0\u00B7\u00E2S\u017E\u00C2\u201E`\u00DA\u00EA\220"
          u"\215\220\u00A9\u00C7\u00B6\u00AA\u00A7\u00B6\220\u00AC\u00D1\u02DCh4\u00CD"
          u"@\u00A9q\004\u00BE\u201A\u2039U\u00CF\u203A.\u00C5\u00F9'\u00BDt\u00BD\u00C4"
          u"\u00A7\u00E0\012\u00F8\u201A\u00B6\u00F6\u00A6\037\u00C5\021\000B\u017D"
          u"\001~\u00F3\u02C6\u00E6\u00A5\u00B7\u00BF\u00D5 \u00F4\0375"sv),
    utf16(u"\u00CE\u2039\u00F3\u00CF\u00FA!\u00FE9\u00AEzC\u00CC\u00B5:\u00C2\u00AA"
          u"\u00CB\u00C0R\u00BD\u00F1\0076\u00B2[\u00DE\u00B0\u2122\u00D0mc\u0161\007"
          u"\u02DCc\u00E7\177BJ\u00F7[\0101S\u00CF\u00F8\026I\u00E4\215\u00C8\u00EA"
          u"wf\u00AB\u20138\u00FB\u00B5\u017D\u00B2\u2013/u\u00FCC\031C\u00FD\001h\u00B8"
          u"Z\u00F3\034\u2018\u00FB\u00AE\033\007\u00FAF$\u00F9O\u2030\u00CD\u00A4\u00E5"
          u"\u00A0C\u00DA2s\034\177i\u00FB\220"sv)};

QString clipboardText() {
    return QApplication::clipboard()->text();
}

// Runs `act` on the next popup menu once it is open: a menu shown with
// exec() holds the caller until it closes.
void whenMenuOpens(std::function<void(QMenu*)> act, int triesLeft = 200) {
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            act(menu);
        else if (triesLeft > 0)
            whenMenuOpens(std::move(act), triesLeft - 1);
    });
}

} // namespace

class CopyTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Long passwords of every drawable code: the first one is sure to
        // hold control codes, which the list shows as pictures.
        click("chkAllChars");
        control<QRadioButton>("optSeed")->click();
        field("txtSeed")->setText("12");
        type("txtLength", "99");
        click("cmdGenerate");
        ASSERT_EQ(passwords().size(), 10u);
        ASSERT_NE(passwords()[0].find_first_of(std::string("\0\t\n\r\x1b", 5)), std::string::npos);
        QApplication::clipboard()->setText("before");
    }

    QListView* list() const { return control<QListView>("lstPasswords"); }

    // Clicks an entry with the given mouse button, through the window as
    // the platform would deliver it.
    void clickEntry(int row, Qt::MouseButton button) const {
        const QRect entry = list()->visualRect(list()->model()->index(row, 0));
        clickList(button, QPoint(entry.left() + 10, entry.center().y()));
    }

    void clickList(Qt::MouseButton button, QPoint inViewport) const {
        const QPoint at = list()->viewport()->mapTo(window.get(), inViewport);
        QTest::mouseClick(window->windowHandle(), button, {}, at);
    }

    void pressCtrlC() const {
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_C, Qt::ControlModifier);
    }

    keswold::ClipboardGuard* guard() const {
        return window->findChild<keswold::ClipboardGuard*>("clipboardGuard");
    }
};

TEST_F(CopyTest, CtrlCCopiesTheRealCharactersMarkedSecret) {
    clickEntry(0, Qt::LeftButton);
    pressCtrlC();

    const QString& password = kCopied[0];
    EXPECT_EQ(clipboardText(), password);
    EXPECT_NE(clipboardText(), keswold::visibleText(passwords()[0]));
    const QMimeData* data = QApplication::clipboard()->mimeData();
    EXPECT_EQ(data->data("text/plain"), password.toUtf8());
    EXPECT_EQ(data->data("x-kde-passwordManagerHint"), "secret");
}

TEST_F(CopyTest, NothingSelectedCopiesNothing) {
    // The list still has a current entry, which its own Ctrl+C would copy.
    list()->selectionModel()->setCurrentIndex(list()->model()->index(1, 0),
                                              QItemSelectionModel::NoUpdate);
    ASSERT_FALSE(list()->selectionModel()->hasSelection());
    pressCtrlC();
    EXPECT_EQ(clipboardText(), "before");
}

TEST_F(CopyTest, ContextMenuCopiesTheEntryClicked) {
    QStringList entries;
    bool enabled = false;
    const auto chooseCopy = [&](QMenu* menu) {
        for (const QAction* action : menu->actions())
            entries << action->text();
        QAction* copy = menu->actions().value(0);
        enabled = copy && copy->isEnabled();
        if (enabled)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
        else
            menu->close();
    };

    whenMenuOpens(chooseCopy);
    clickEntry(2, Qt::RightButton);
    EXPECT_EQ(entries, QStringList{"Copy"});
    EXPECT_TRUE(enabled);
    EXPECT_EQ(clipboardText(), kCopied[2]);

    // Below the last entry nothing is selected, and Copy is greyed out.
    type("txtTotalPasswords", "1");
    click("cmdGenerate");
    ASSERT_FALSE(list()->selectionModel()->hasSelection());
    QApplication::clipboard()->setText("before");
    entries.clear();
    whenMenuOpens(chooseCopy);
    clickList(Qt::RightButton, QPoint(10, 60));
    EXPECT_EQ(entries, QStringList{"Copy"});
    EXPECT_FALSE(enabled);
    EXPECT_EQ(clipboardText(), "before");
}

TEST_F(CopyTest, ClipboardIsClearedAfterTheDelay) {
    guard()->setClearDelay(50ms);
    clickEntry(0, Qt::LeftButton);
    pressCtrlC();
    ASSERT_EQ(clipboardText(), kCopied[0]);
    EXPECT_TRUE(QTest::qWaitFor([] { return clipboardText().isEmpty(); }, 2000));
    const QMimeData* left = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(!left || left->formats().isEmpty());
}

TEST_F(CopyTest, ClipboardIsClearedWhenTheWindowGoes) {
    clickEntry(0, Qt::LeftButton);
    pressCtrlC();
    ASSERT_FALSE(clipboardText().isEmpty());
    window.reset();
    EXPECT_TRUE(clipboardText().isEmpty());
}

TEST_F(CopyTest, WhatTheUserCopiedSinceIsLeftAlone) {
    guard()->setClearDelay(50ms);
    clickEntry(0, Qt::LeftButton);
    pressCtrlC();
    QApplication::clipboard()->setText("mine");
    QTest::qWait(200);
    EXPECT_EQ(clipboardText(), "mine");
    window.reset();
    EXPECT_EQ(clipboardText(), "mine");
}

TEST_F(CopyTest, CopyingAgainRestartsTheDelay) {
    // The delay runs on a clock of the test's own, so no wait can be late.
    class ManualTimer : public keswold::ClearTimer {
      public:
        void start(std::chrono::milliseconds delay) override { deadline_ = now_ + delay; }
        void stop() override { deadline_.reset(); }
        void advance(std::chrono::milliseconds by) {
            now_ += by;
            if (deadline_ && now_ >= *deadline_) {
                deadline_.reset();
                expired();
            }
        }

      private:
        std::chrono::milliseconds now_{0};
        std::optional<std::chrono::milliseconds> deadline_;
    };
    auto owned = std::make_unique<ManualTimer>();
    ManualTimer* timer = owned.get();
    guard()->setTimer(std::move(owned));
    guard()->setClearDelay(300ms);

    clickEntry(0, Qt::LeftButton);
    pressCtrlC();
    timer->advance(200ms);
    clickEntry(1, Qt::LeftButton);
    pressCtrlC();
    timer->advance(200ms); // past the first copy's end
    EXPECT_EQ(clipboardText(), kCopied[1]);
    timer->advance(99ms);
    EXPECT_EQ(clipboardText(), kCopied[1]);
    timer->advance(1ms);
    EXPECT_TRUE(clipboardText().isEmpty());
}
