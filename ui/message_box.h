#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace ui {

// A modal message box with an OK button and the application's name as title.
// `owner` is the dialog that owns it, or nullptr for one that belongs to the
// application (the start-up messages). Returns once the user has pressed OK;
// the owner's timers keep running meanwhile.
void showMessage(QWidget* owner, const QString& text, QMessageBox::Icon icon = QMessageBox::NoIcon);

// A modal question with Yes and No, No the default, owned by `owner` as above.
// True when the user answered Yes.
bool askYesNo(QWidget* owner, const QString& text);

}  // namespace ui
