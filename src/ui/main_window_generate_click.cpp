// The Generate button's handler: no exception may reach Qt's event loop,
// which cannot pass one on and would end the program without a word.
#include "ui/main_window.h"

#include "ui/password_list_model.h"

#include <QMessageBox>

#include <exception>
#include <new>

namespace keswold {

void MainWindow::generateFromClick() {
    QString reason;
    try {
        GeneratePasswords();
        return;
    } catch (const std::bad_alloc&) {
        reason = "There is not enough memory for this many passwords.";
    } catch (const std::exception& e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
        reason = "Unknown error";
    }
    // Whatever the failed Generate had made is gone; an empty list is the
    // one state that cannot be mistaken for the batch that was asked for.
    passwordModel_->replace({});
    QMessageBox::warning(this, windowTitle(),
                         QString("The passwords could not be generated.\n\n%1").arg(reason));
}

} // namespace keswold
