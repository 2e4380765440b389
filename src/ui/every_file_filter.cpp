#include "ui/every_file_filter.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>

namespace keswold {

void listEveryFileUnder(QFileDialog* dialog, const QString& caption) {
    auto* filters = dialog->findChild<QComboBox*>("fileTypeCombo");
    auto* files = dialog->findChild<QFileSystemModel*>();
    if (!filters || !files)
        return;
    const auto matchEveryName = [dialog, files, caption] {
        if (dialog->selectedNameFilter() == caption)
            files->setNameFilters({"*"});
    };
    // Queued: the dialog sets the entry's own patterns in answer to the same
    // signals, and whichever comes last wins. The user picking an entry
    // activates it; selectNameFilter() only changes the current index.
    QObject::connect(filters, &QComboBox::activated, dialog, matchEveryName, Qt::QueuedConnection);
    QObject::connect(filters, &QComboBox::currentIndexChanged, dialog, matchEveryName,
                     Qt::QueuedConnection);
}

} // namespace keswold
