// Save: writing the list to a file the user picks.
#include "ui/main_window.h"

namespace keswold {

void MainWindow::connectSave() {}

} // namespace keswold
