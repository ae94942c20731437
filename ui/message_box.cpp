/*
 * Shows modal message and question boxes, either at once or queued through the event loop.
 */
#include "ui/message_box.h"

#include <QApplication>

namespace ui {

void showMessage(QWidget* owner, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, owner);
    // Without an owner the modality stays unset, and exec then blocks the whole application.
    if (owner != nullptr) {
        box.setWindowModality(Qt::WindowModal);  // as its owner is
    }
    box.exec();
}

bool askYesNo(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::No);
    if (owner != nullptr) {
        box.setWindowModality(Qt::WindowModal);
    }
    // Any result but Yes gives false, so dismissing the box counts as No.
    return box.exec() == QMessageBox::Yes;
}

void showMessageAfterTick(QWidget* owner, const QString& text, std::function<void()> afterwards) {
    // The owner is the context object: its thread runs the call, and Qt drops the call if the
    // owner is destroyed before it starts.
    QMetaObject::invokeMethod(
        owner,
        [owner, text, afterwards = std::move(afterwards)] {
            showMessage(owner, text);
            if (afterwards) {
                afterwards();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace ui
