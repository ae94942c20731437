/*
 * Runs a modal file dialog set up for opening or saving and returns the one path chosen.
 */
#include "ui/file_dialog.h"

namespace ui {

QString chooseFile(QWidget* owner, QFileDialog::AcceptMode mode, const QStringList& nameFilters,
                   const QString& defaultSuffix) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode);
    // Opening reads an existing file only.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters);
    // Qt appends this suffix to a typed name that has none.
    dialog.setDefaultSuffix(defaultSuffix);
    // An empty selection is treated as a cancel, which also keeps constFirst from being called on
    // an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace ui
