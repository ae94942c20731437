#include "app/start_check.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <cstdio>

namespace app {

namespace {

constexpr char kVariable[] = "OSTRUM_CLOSE_AT_MENU";

// The first dialog shown that is not a message box is the main menu: the
// tools open from it only.
class CloseAtMenu : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !menuSeen_) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                QMetaObject::invokeMethod(box, &QDialog::accept, Qt::QueuedConnection);
            } else if (auto* dialog = qobject_cast<QDialog*>(watched);
                       dialog && dialog->isWindow()) {
                menuSeen_ = true;
                std::fprintf(stderr, "ostrum: main menu shown; closing it (%s)\n", kVariable);
                QMetaObject::invokeMethod(dialog, &QWidget::close, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool menuSeen_ = false;
};

}  // namespace

void closeAtMenuIfAsked() {
    if (qEnvironmentVariableIsEmpty(kVariable)) {
        return;
    }
    // Owned by the application, gone with it.
    qApp->installEventFilter(new CloseAtMenu(qApp));
}

}  // namespace app
