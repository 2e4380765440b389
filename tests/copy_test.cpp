#include "window_fixture.h"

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

namespace {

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

    const QString password = keswold::unicodeText(passwords()[0]);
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
    EXPECT_EQ(clipboardText(), keswold::unicodeText(passwords()[2]));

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
    ASSERT_EQ(clipboardText(), keswold::unicodeText(passwords()[0]));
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
    EXPECT_EQ(clipboardText(), keswold::unicodeText(passwords()[1]));
    timer->advance(99ms);
    EXPECT_EQ(clipboardText(), keswold::unicodeText(passwords()[1]));
    timer->advance(1ms);
    EXPECT_TRUE(clipboardText().isEmpty());
}
