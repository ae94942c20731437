#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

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

// For a message a tick raises: shows it once the tick's slot has returned.
// A window timer does not tick again while its previous tick is still running,
// so a box shown from inside the tick would stop the owner's ticks for as long
// as it is open. `afterwards` runs once the user has pressed OK; neither runs
// if the owner goes first.
void showMessageAfterTick(QWidget* owner, const QString& text,
                          std::function<void()> afterwards = {});

}  // namespace ui
