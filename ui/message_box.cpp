#include "ui/message_box.h"

#include <QApplication>

namespace ui {

void showMessage(QWidget* owner, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, owner);
    box.exec();
}

}  // namespace ui
