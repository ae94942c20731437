#include "ui/screen_fit.h"

#include <QFrame>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <vector>

namespace ui {

namespace {

const QScreen* screenOpenedOn(const QWidget& dialog) {
    const QWidget* opener = dialog.parentWidget();
    return opener != nullptr ? opener->screen() : dialog.screen();
}

// What the window system adds around the dialog, where it is known yet.
QSize frameAround(const QWidget& dialog) {
    return dialog.frameGeometry().size() - dialog.geometry().size();
}

}  // namespace

void fitIntoScreen(QWidget& dialog) {
    const QScreen* screen = screenOpenedOn(dialog);
    if (screen == nullptr) {
        return;
    }
    const QSize room = screen->availableGeometry().size() - frameAround(dialog);
    const QSize laidOut = dialog.size();
    if (laidOut.width() <= room.width() && laidOut.height() <= room.height()) {
        return;
    }
    // Owned by the dialog through the scroll area.
    auto* content = new QWidget;
    content->setFixedSize(laidOut);
    std::vector<QWidget*> controls;
    for (QObject* child : dialog.children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control != nullptr && !control->isWindow()) {
            controls.push_back(control);
        }
    }
    for (QWidget* control : controls) {
        const bool shown = !control->isHidden();
        control->setParent(content);
        control->setVisible(shown);
    }
    auto* scroll = new QScrollArea(&dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    // Room for the scroll bar across a side that overflows, so that the other
    // side need not scroll as well where the screen has the room.
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    QSize fitted = laidOut;
    if (laidOut.width() > room.width()) {
        fitted.rheight() += bar;
    }
    if (laidOut.height() > room.height()) {
        fitted.rwidth() += bar;
    }
    dialog.setFixedSize(fitted.boundedTo(room));
    scroll->setGeometry(dialog.rect());
    scroll->show();
}

}  // namespace ui
