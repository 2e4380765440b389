// SPDX-License-Identifier: GPL-3.0-or-later

// Save through the real file dialog: what it offers, what it writes, and how
// a failure is told without changing the window or the old file.
#include "support/qt_files.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <sstream>
#include <utility>

#include <unistd.h>

using keswold::testing::namesIn;
using keswold::testing::readWholeFile;
using keswold::testing::writeWholeFile;

namespace {

// Answers every modal window of type `Modal` that opens while this object
// lives. Whatever the answer leaves open is closed, so a failed check cannot
// leave a test waiting on a dialog.
template <typename Modal> class ModalAnswer {
  public:
    explicit ModalAnswer(std::function<void(Modal*)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* modal = qobject_cast<Modal*>(QApplication::activeModalWidget());
            if (!modal || modal == last_)
                return;
            last_ = modal;
            ++times_;
            answer_(modal);
            if (modal->isVisible())
                modal->reject();
            last_ = nullptr;
        });
        timer_.start(5);
    }
    int times() const { return times_; }

  private:
    std::function<void(Modal*)> answer_;
    QTimer timer_;
    Modal* last_ = nullptr;
    int times_ = 0;
};

std::string lines(const std::vector<std::string>& passwords) {
    std::string bytes;
    for (const std::string& p : passwords)
        bytes += p + "\r\n";
    return bytes;
}

QString programFolder() {
    // The test program's own folder: a build folder, which its user may write.
    return QDir(QCoreApplication::applicationDirPath()).absolutePath();
}

} // namespace

class SaveTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // What the save dialog showed when it opened, and what came after it.
    struct Seen {
        int dialogs = 0;
        QString title;
        QString directory;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        bool asksBeforeReplacing = true;
        QStringList filters;
        QString filter;
        QString suffix;
        QString name;
        QWidget* parent = nullptr;
        int messages = 0;
        QString messageTitle;
        QString message;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    // Clicks Save and answers the dialog: types `path` and accepts, or cancels
    // when `path` is empty. `meddle` acts as a user would before that.
    Seen save(const QString& path, const std::function<void(QFileDialog*)>& meddle = {}) {
        Seen seen;
        ModalAnswer<QFileDialog> dialog([&](QFileDialog* d) {
            seen.title = d->windowTitle();
            seen.directory = d->directory().absolutePath();
            seen.mode = d->acceptMode();
            seen.asksBeforeReplacing = !d->testOption(QFileDialog::DontConfirmOverwrite);
            // The entries as the dialog shows them.
            if (auto* entries = d->findChild<QComboBox*>("fileTypeCombo"))
                for (int i = 0; i < entries->count(); ++i)
                    seen.filters << entries->itemText(i);
            seen.filter = d->selectedNameFilter();
            seen.suffix = d->defaultSuffix();
            seen.name = d->objectName();
            seen.parent = d->parentWidget();
            if (meddle)
                meddle(d);
            if (path.isEmpty()) {
                d->reject();
                return;
            }
            // Typed into the name field: selectFile() leaves that field alone
            // while it has the focus.
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(path);
            static_cast<QDialog*>(d)->accept();
        });
        ModalAnswer<QMessageBox> message([&](QMessageBox* box) {
            ++seen.messages;
            seen.messageTitle = box->windowTitle();
            seen.message = box->text();
            seen.icon = box->icon();
            QTest::keyClick(box, Qt::Key_Return);
        });
        click("Command1");
        seen.dialogs = dialog.times();
        return seen;
    }

    // Everything a save must leave as it was, one line per control.
    std::string windowState() const {
        std::ostringstream state;
        for (const char* name :
             {"Picture1",   "fraPasswords",    "lstPasswords", "fraUse",      "chkUpper",
              "chkLower",   "chkNumeric",      "chkSymbols",   "chkExtended", "chkAllChars",
              "fraOptions", "lblHowManyChars", "txtLength",    "lblNumPW1",   "txtTotalPasswords",
              "optTimer",   "optSeed",         "txtSeed",      "cmdGenerate", "Command1"}) {
            const QWidget* w = control(name);
            state << name << ' ' << w->isEnabled() << w->isVisible() << ' ' << w->geometry().x()
                  << ',' << w->geometry().y() << ' ';
            if (const auto* button = qobject_cast<const QAbstractButton*>(w))
                state << button->isChecked() << ' ' << button->text().toStdString();
            if (const auto* edit = qobject_cast<const QLineEdit*>(w))
                state << edit->text().toStdString();
            state << '\n';
        }
        const auto* list = control<QListView>("lstPasswords");
        state << "current " << list->currentIndex().row() << " selected";
        for (const QModelIndex& index : list->selectionModel()->selectedIndexes())
            state << ' ' << index.row();
        state << '\n';
        return state.str();
    }

    QTemporaryDir dir;
};

TEST_F(SaveTest, DialogIsSetUpAndTheListIsWrittenAsItStands) {
    click("cmdGenerate");
    auto* list = control<QListView>("lstPasswords");
    list->setCurrentIndex(list->model()->index(3, 0));
    const auto before = passwords();
    const std::string state = windowState();

    const QString file = dir.filePath("list.csv");
    const Seen seen = save(file);

    EXPECT_EQ(seen.dialogs, 1);
    EXPECT_EQ(seen.name, "CmDialog1");
    EXPECT_EQ(seen.parent, window.get());
    EXPECT_EQ(seen.title, "Save Passwords");
    EXPECT_EQ(seen.directory.toStdString(), programFolder().toStdString());
    EXPECT_EQ(seen.mode, QFileDialog::AcceptSave);
    EXPECT_FALSE(seen.asksBeforeReplacing);
    EXPECT_EQ(seen.filters, QStringList({"csv files (*.csv)", "all files or custom (*.*)"}));
    EXPECT_EQ(seen.filter, "csv files (*.csv)");
    EXPECT_EQ(seen.suffix, "");
    EXPECT_EQ(seen.messages, 0) << seen.message.toStdString();

    // Ten passwords of ten letters, each with CR LF.
    EXPECT_EQ(QFileInfo(file).size(), 120);
    EXPECT_EQ(readWholeFile(file), lines(before));
    EXPECT_EQ(passwords(), before);
    EXPECT_EQ(windowState(), state);
}

TEST_F(SaveTest, EverySaveStartsAfreshAndCancelWritesNothing) {
    const QString file = dir.filePath("list.csv");
    click("cmdGenerate");
    // The user wanders off to another folder and filter before saving.
    Seen seen = save(file, [&](QFileDialog* d) {
        d->setDirectory(dir.path());
        d->selectNameFilter("all files or custom (*.*)");
    });
    ASSERT_EQ(readWholeFile(file), lines(passwords()));

    click("cmdGenerate");
    const auto second = passwords();
    seen = save(file);
    EXPECT_EQ(seen.directory.toStdString(), programFolder().toStdString());
    EXPECT_EQ(seen.title, "Save Passwords");
    EXPECT_FALSE(seen.asksBeforeReplacing);
    EXPECT_EQ(readWholeFile(file), lines(second));

    click("cmdGenerate");
    const std::string state = windowState();
    seen = save(QString());
    EXPECT_EQ(seen.dialogs, 1);
    EXPECT_EQ(seen.messages, 0);
    EXPECT_EQ(readWholeFile(file), lines(second));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.csv"});
    EXPECT_EQ(windowState(), state);
}

// After a save, the name field proposes the file's name alone, in the folder
// the dialog shows, whatever was typed there: Enter saves where it shows.
TEST_F(SaveTest, TheNextSaveProposesTheLastNameInTheFolderShown) {
    const QString name = QString("keswold-next-save-%1.csv").arg(getpid());
    const QString shownFile = QDir(programFolder()).filePath(name);
    struct Shown {
        std::string folder;
        std::string field;
        std::string chosen; // what Enter would save to
    };
    // Opens the dialog, tells what it shows, then lets `answer` act.
    const auto open = [&](const std::function<void(QFileDialog*, QLineEdit*)>& answer) {
        Shown shown;
        ModalAnswer<QFileDialog> dialog([&](QFileDialog* d) {
            auto* field = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(field, nullptr);
            shown = {d->directory().absolutePath().toStdString(), field->text().toStdString(),
                     d->selectedFiles().value(0, QString()).toStdString()};
            answer(d, field);
        });
        click("Command1");
        EXPECT_EQ(dialog.times(), 1);
        return shown;
    };
    const auto type = [](const QString& text) {
        return [text](QFileDialog*, QLineEdit* field) {
            field->setText(text);
            QTest::keyClick(field, Qt::Key_Return);
        };
    };
    const auto cancel = [](QFileDialog* d, QLineEdit*) { d->reject(); };

    click("cmdGenerate");
    const auto first = passwords();
    Shown shown = open(type(dir.filePath(name)));
    EXPECT_EQ(shown.field, "") << "nothing to propose yet";
    ASSERT_EQ(readWholeFile(dir.filePath(name)), lines(first));

    // The whole path typed last time is not proposed; the name alone is,
    // and Enter saves it in the program's folder, as the dialog shows.
    click("cmdGenerate");
    const auto second = passwords();
    shown = open([](QFileDialog*, QLineEdit* field) { QTest::keyClick(field, Qt::Key_Return); });
    EXPECT_EQ(shown.folder, programFolder().toStdString());
    EXPECT_EQ(shown.field, name.toStdString());
    EXPECT_EQ(shown.chosen, shownFile.toStdString());
    EXPECT_EQ(readWholeFile(shownFile), lines(second));
    EXPECT_EQ(readWholeFile(dir.filePath(name)), lines(first)) << "the first file is left alone";
    QFile::remove(shownFile);

    // A path typed and then cancelled is not kept either.
    open([&](QFileDialog* d, QLineEdit* field) {
        field->setText(dir.filePath("other.csv"));
        d->reject();
    });
    shown = open(cancel);
    EXPECT_EQ(shown.field, name.toStdString());
    EXPECT_EQ(shown.chosen, shownFile.toStdString());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("other.csv")));
}

TEST_F(SaveTest, EmptyListEmptiesTheFile) {
    const QString file = dir.filePath("old.csv");
    ASSERT_TRUE(writeWholeFile(file, "an old list\r\n"));
    const Seen seen = save(file);
    EXPECT_EQ(seen.dialogs, 1);
    EXPECT_EQ(seen.messages, 0);
    EXPECT_EQ(QFileInfo(file).size(), 0);
}

TEST_F(SaveTest, FailureIsToldOnceAndChangesNothing) {
    ASSERT_TRUE(writeWholeFile(dir.filePath("plain"), "not a folder"));
    // A file with a second name: replacing one would leave the other behind.
    ASSERT_TRUE(QDir(dir.path()).mkdir("linked"));
    ASSERT_TRUE(writeWholeFile(dir.filePath("linked/list.csv"), "old"));
    ASSERT_TRUE(QFile::link(dir.filePath("linked/list.csv"), dir.filePath("linked/soft")));
    ASSERT_EQ(link(QFile::encodeName(dir.filePath("linked/list.csv")).constData(),
                   QFile::encodeName(dir.filePath("linked/hard")).constData()),
              0);
    const struct {
        QString file;
        const char* reason;
    } faults[] = {
        {dir.filePath("missing/list.csv"), "No such file or directory"},
        {dir.filePath("plain/list.csv"), "Not a directory"},
        {dir.filePath("linked/soft"), "other name(s) (hard links)"},
    };
    click("cmdGenerate");
    const std::string state = windowState();
    for (const auto& fault : faults) {
        const Seen seen = save(fault.file);
        EXPECT_EQ(seen.messages, 1) << fault.file.toStdString();
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(seen.messageTitle, "Keswold");
        EXPECT_TRUE(seen.message.contains(fault.file)) << seen.message.toStdString();
        EXPECT_TRUE(seen.message.contains(fault.reason)) << seen.message.toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(readWholeFile(dir.filePath("plain")), "not a folder");
        EXPECT_EQ(readWholeFile(dir.filePath("linked/hard")), "old");
        EXPECT_EQ(windowState(), state);
    }
    EXPECT_EQ(namesIn(dir.path()), (QStringList{"linked", "plain"}));
    EXPECT_EQ(namesIn(dir.filePath("linked")), (QStringList{"hard", "list.csv", "soft"}));
}

TEST_F(SaveTest, EnterOnTheFocusedSaveOpensTheDialog) {
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                         std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
        ModalAnswer<QFileDialog> dialog([](QFileDialog* d) { d->reject(); });
        control("Command1")->setFocus();
        QTest::keyClick(control("Command1"), key, modifiers);
        EXPECT_EQ(dialog.times(), 1) << key;
    }
}

TEST_F(SaveTest, AllFilesEntryListsEveryFile) {
    for (const char* name : {"README", "a.csv", "b.txt"})
        ASSERT_TRUE(writeWholeFile(dir.filePath(name), "x"));
    // What the dialog's file list shows, once it shows `expected` or has had
    // a few seconds to read the folder and apply its filter.
    const auto listed = [](QFileDialog* d, const QStringList& expected) {
        auto* view = d->findChild<QListView*>("listView");
        const auto names = [view] {
            QStringList shown;
            for (int row = 0; view && row < view->model()->rowCount(view->rootIndex()); ++row)
                shown << view->model()->index(row, 0, view->rootIndex()).data().toString();
            shown.sort();
            return shown;
        };
        if (!QTest::qWaitFor([&] { return names() == expected; }, 3000))
            ADD_FAILURE() << "the dialog lists " << names().join(' ').toStdString();
        return names();
    };
    const QStringList every = {"README", "a.csv", "b.txt"};

    const struct {
        const char* how;
        std::function<void(QFileDialog*)> choose;
    } choices[] = {
        {"arrow key in the filter box",
         [](QFileDialog* d) {
             auto* filters = d->findChild<QComboBox*>("fileTypeCombo");
             ASSERT_NE(filters, nullptr);
             QTest::keyClick(filters, Qt::Key_Down);
         }},
        {"selectNameFilter",
         [](QFileDialog* d) { d->selectNameFilter("all files or custom (*.*)"); }},
    };
    for (const auto& choice : choices) {
        QStringList csvOnly, all;
        QString typed;
        save(QString(), [&](QFileDialog* d) {
            d->setDirectory(dir.path());
            csvOnly = listed(d, {"a.csv"});
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText("list.txt");
            choice.choose(d);
            typed = name->text();
            EXPECT_EQ(d->selectedNameFilter(), "all files or custom (*.*)");
            all = listed(d, every);
        });
        EXPECT_EQ(csvOnly, QStringList{"a.csv"}) << choice.how;
        EXPECT_EQ(all, every) << choice.how;
        EXPECT_EQ(typed, "list.txt") << choice.how << ": the typed name was changed";
    }
}
