// SPDX-License-Identifier: GPL-3.0-or-later

// The menu bar's two commands: About, with its modal picture window, and
// File, Exit, which ends the program.
#include "support/window_fixture.h"

#include "ui/pictures.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace {

// The window's client area and picture box, in pixels.
const QSize kAboutClient(413, 152);
const QRect kPictureGeometry(0, -16, 417, 169);

QPoint screenCentre(const QWidget* widget) {
    return widget->screen()->availableGeometry().center();
}

// Points HOME, the XDG folders and the current directory at an empty folder
// for as long as it lives, so that anything written there can be seen.
class EmptyWorld {
  public:
    EmptyWorld() : oldCurrent_(QDir::currentPath()) {
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, (dir_.path() + "/" + name).toLocal8Bit());
        }
        QDir::setCurrent(dir_.path());
    }
    ~EmptyWorld() {
        QDir::setCurrent(oldCurrent_);
        for (const Saved& s : saved_) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    QStringList contents() const {
        return QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

  private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QTemporaryDir dir_;
    QString oldCurrent_;
    std::vector<Saved> saved_;
};

} // namespace

class MenuTest : public WindowTest {
  protected:
    QAction* action(const char* name) const {
        auto* found = window->findChild<QAction*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QPoint menuBarPoint(QAction* item) const {
        QMenuBar* bar = window->menuBar();
        return bar->mapTo(window.get(), bar->actionGeometry(item).center());
    }

    // Clicks through the window system, as the user does, so that a modal
    // window can stop the click.
    void userClick(QWidget* target, QPoint inTarget) const {
        QWidget* top = target->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, target->mapTo(top, inTarget));
    }
    void userClick(const char* name) const {
        QWidget* target = control(name);
        userClick(target, target->rect().center());
    }
    void userKey(char key) const { QTest::keyClick(window->windowHandle(), key); }

    // Chooses About on the menu bar and runs `inspect` on the About window
    // while it is open; returns once the window has closed. Should `inspect`
    // leave it open, it is closed here and the test fails.
    void whileAboutOpen(const std::function<void(QDialog*)>& inspect) {
        bool opened = false;
        QTimer::singleShot(0, window.get(), [&] {
            auto* about = window->findChild<QDialog*>("frmAbout");
            opened = about && about->isVisible();
            if (!opened)
                return;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(about));
            inspect(about);
            if (about->isVisible()) {
                ADD_FAILURE() << "the About window is still open";
                about->reject();
            }
        });
        userClick(window->menuBar(),
                  window->menuBar()->actionGeometry(action("mnu_about")).center());
        EXPECT_TRUE(opened) << "About showed no window";
        EXPECT_EQ(window->findChild<QDialog*>("frmAbout"), nullptr)
            << "a closed About window is kept";
    }

    static QLabel* picture(QDialog* about) { return about->findChild<QLabel*>("Picture1"); }
};

TEST_F(MenuTest, WindowIconComesInEverySize) {
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    for (int size : {16, 32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}

TEST(Pictures, DenseScreensGetTheSharpCopyAtTheSameSize) {
    const struct {
        const char* path;
        QSize size;
    } pictures[] = {{":/images/about.png", {415, 174}}, {":/images/banner.jpg", {102, 398}}};
    for (const auto& p : pictures) {
        for (qreal ratio : {1.0, 2.0}) {
            const QPixmap shown = keswold::picture(p.path, ratio);
            EXPECT_EQ(shown.deviceIndependentSize().toSize(), p.size) << p.path << ratio;
            EXPECT_EQ(shown.size(), p.size * ratio) << p.path << ratio;
        }
    }
}

TEST_F(MenuTest, AboutShowsItsPictureModallyCentredOnTheScreen) {
    // Off the screen's centre, so that centring on the owner would show.
    window->move(0, 0);
    whileAboutOpen([&](QDialog* about) {
        EXPECT_EQ(about->objectName(), "frmAbout");
        EXPECT_EQ(about->parentWidget(), window.get());
        EXPECT_EQ(about->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(QApplication::activeModalWidget(), about);
        EXPECT_TRUE(about->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(about->windowTitle().isEmpty());

        // The client area inside a one-pixel border, and a fixed size.
        const QSize outer = kAboutClient + QSize(2, 2);
        EXPECT_EQ(about->size(), outer);
        EXPECT_EQ(about->minimumSize(), outer);
        EXPECT_EQ(about->maximumSize(), outer);
        EXPECT_LE((about->frameGeometry().center() - screenCentre(about)).manhattanLength(), 1);

        QWidget* client = about->findChild<QWidget*>("client");
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->geometry(), QRect(QPoint(1, 1), kAboutClient));
        EXPECT_EQ(client->palette().color(client->backgroundRole()), QColor(Qt::black));
        QLabel* box = picture(about);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->parentWidget(), client);
        EXPECT_EQ(box->geometry(), kPictureGeometry);

        // As drawn: a black border, and inside it the About picture unscaled
        // with its top 16 rows hidden.
        const QImage shown = about->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage art = QImage(":/images/about.png").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(art.size(), QSize(415, 174));
        EXPECT_TRUE(shown.copy(QRect(QPoint(1, 1), kAboutClient)) ==
                    art.copy(QRect(QPoint(0, 16), kAboutClient)));
        for (QPoint corner : {QPoint(0, 0), QPoint(outer.width() - 1, outer.height() - 1)})
            EXPECT_EQ(shown.pixelColor(corner), QColor(Qt::black)) << corner.x();
        // The box's own colour shows only past the picture's right edge,
        // outside the client area.
        EXPECT_EQ(box->grab().toImage().pixelColor(416, 20), QColor(0, 66, 99));

        about->move(20, 20);
        userClick(box, QPoint(-box->x(), -box->y()));
    });

    // A second opening builds a new window, centred again wherever the main
    // window and the last About window were.
    window->move(250, 120);
    whileAboutOpen([&](QDialog* about) {
        EXPECT_LE((about->frameGeometry().center() - screenCentre(about)).manhattanLength(), 1);
        QLabel* box = picture(about);
        ASSERT_NE(box, nullptr);
        userClick(box, QPoint(kAboutClient.width() - 1, kAboutClient.height() - 1) - box->pos());
    });
}

TEST_F(MenuTest, MainWindowTakesNoInputWhileAboutIsOpen) {
    QLineEdit* count = field("txtTotalPasswords");
    count->setFocus();
    count->end(false);
    QMenu* fileMenu = window->findChild<QMenu*>("mnu_file");
    ASSERT_NE(fileMenu, nullptr);

    whileAboutOpen([&](QDialog* about) {
        userClick("cmdGenerate");
        userClick("chkNumeric");
        userKey('5');
        userClick(window.get(), menuBarPoint(fileMenu->menuAction()));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(passwords().empty());
        EXPECT_FALSE(box("chkNumeric")->isChecked());
        EXPECT_EQ(count->text(), "10");

        // Only a click closes it: not Escape, nor a press on the picture
        // released elsewhere.
        QTest::keyClick(about->windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(about->isVisible());
        QLabel* box = picture(about);
        QTest::mousePress(about->windowHandle(), Qt::LeftButton, {}, QPoint(200, 80));
        QTest::mouseRelease(about->windowHandle(), Qt::LeftButton, {},
                            QPoint(about->width() + 40, 80));
        EXPECT_TRUE(about->isVisible());

        userClick(box, box->rect().center());
    });

    // The same input, once About has closed, reaches the window.
    userKey('5');
    userClick("chkNumeric");
    userClick("cmdGenerate");
    EXPECT_EQ(count->text(), "105");
    EXPECT_TRUE(box("chkNumeric")->isChecked());
    EXPECT_EQ(passwords().size(), 105u);
    userClick(window.get(), menuBarPoint(fileMenu->menuAction()));
    EXPECT_EQ(QApplication::activePopupWidget(), fileMenu);
    fileMenu->hide();
}

TEST_F(MenuTest, ClosingTheWindowEndsTheProgramAndWritesNothing) {
    const struct {
        const char* route;
        std::function<void()> close;
    } routes[] = {
        {"File, Exit",
         [this] {
             QMenu* fileMenu = window->findChild<QMenu*>("mnu_file");
             userClick(window.get(), menuBarPoint(fileMenu->menuAction()));
             ASSERT_TRUE(QTest::qWaitForWindowExposed(fileMenu));
             userClick(fileMenu, fileMenu->actionGeometry(action("mnu_file_exit")).center());
         }},
        // What the title bar's close button and the system menu's Close do.
        {"close button", [this] { window->windowHandle()->close(); }},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        window = std::make_unique<keswold::MainWindow>([this] { ++beeps; });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        click("cmdGenerate");
        ASSERT_EQ(passwords().size(), 10u);

        EmptyWorld world;
        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
        // Anything that holds up the end, such as a question, runs into this.
        bool heldUp = false;
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [&] {
            heldUp = true;
            QCoreApplication::exit(1);
        });
        giveUp.start(5000);
        QTimer::singleShot(0, window.get(), r.close);

        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_FALSE(heldUp) << "the program went on running";
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(quitting.count(), 1);
        const QWidgetList tops = QApplication::topLevelWidgets();
        EXPECT_TRUE(
            std::none_of(tops.begin(), tops.end(), [](QWidget* w) { return w->isVisible(); }));
        EXPECT_EQ(world.contents().join(", ").toStdString(), "");
    }
}
