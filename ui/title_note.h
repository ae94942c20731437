#pragma once

#include <QString>

class QWidget;

namespace ui {

// What a window's title says beside its own caption, for news the technician
// must see without a message box in the way: " - " and the note after the
// title the window gave itself. An empty note takes it away. A title the
// window sets anew drops the note; set it again after.
void setTitleNote(QWidget& window, const QString& note);
QString titleNote(const QWidget& window);

// The note of an open tool whose interface went away, and of the main menu.
QString interfaceLostNote();

}  // namespace ui
