#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

namespace ui {

// Asks for a file in a file dialog owned by `owner`: an existing file to open
// (AcceptOpen), or any name to save under (AcceptSave). Empty when the user
// cancels.
QString chooseFile(QWidget* owner, QFileDialog::AcceptMode mode, const QStringList& nameFilters,
                   const QString& defaultSuffix);

}  // namespace ui
