// SPDX-License-Identifier: GPL-3.0-or-later

// frmMain, the program's one working window: the list of passwords, the
// character and option controls, Generate and Save, and the menu bar.
#pragma once

#include "generator/generate.h"

#include <QMainWindow>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace keswold {

class PasswordListModel;
class PasswordListView;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Sounds the beep that answers a refused Generate.
    using Beep = std::function<void()>;

    // `beep` defaults to the desktop's own beep (desktopBeep()).
    explicit MainWindow(Beep beep = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Replaces the list with a new batch made from the options as they stand;
    // a length or count of zero is refused with one beep.
    void GeneratePasswords();

    // Writes the list to a file chosen in the save dialog; a failure is told
    // in a message box and leaves any existing file as it was.
    void savePasswords();

    const PasswordListModel& passwordList() const { return *passwordModel_; }

  private:
    void createControls();
    void placeControls();
    void applyLook();
    void createMenus();
    void setKeyboardOrder();
    void describeForAssistiveTech();

    // Generate as the button runs it: a failure (no memory for the batch, a
    // refusal from the generator) is told in a message box and leaves the
    // list empty, instead of unwinding through Qt's event loop.
    void generateFromClick();

    // The option rules and the commands each connect their own handlers.
    void connectRules();
    void connectActions();

    std::array<QCheckBox*, 5> classBoxes() const;
    // The options as the controls hold them, for the Generate procedure.
    GenerateOptions generateOptions() const;
    void applyGenerateRule();
    void normaliseLength();

    Beep beep_;
    PasswordListModel* passwordModel_;
    // The name of the file last chosen in the save dialog, without its folder:
    // the next Save proposes it in the folder the dialog shows.
    QString lastSaveName_;

    QLabel* bannerPicture_ = nullptr;
    QGroupBox* passwordsFrame_ = nullptr;
    PasswordListView* passwordList_ = nullptr;
    QGroupBox* charactersFrame_ = nullptr;
    QCheckBox* upperBox_ = nullptr;
    QCheckBox* lowerBox_ = nullptr;
    QCheckBox* numericBox_ = nullptr;
    QCheckBox* symbolsBox_ = nullptr;
    QCheckBox* extendedBox_ = nullptr;
    QCheckBox* useAllBox_ = nullptr;
    QGroupBox* optionsFrame_ = nullptr;
    QLabel* lengthLabel_ = nullptr;
    QLineEdit* lengthField_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QLineEdit* countField_ = nullptr;
    QRadioButton* timerOption_ = nullptr;
    QRadioButton* seedOption_ = nullptr;
    QLineEdit* seedField_ = nullptr;
    QPushButton* generateButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;

    QMenu* fileMenu_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
};

} // namespace keswold
