#include "app/companion_window.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <utility>

#include "app/main_menu_dialog.h"

namespace app {

OpenedAfterMenu::OpenedAfterMenu(CompanionWindow open) : open_(std::move(open)) {
    if (open_) {
        QApplication::instance()->installEventFilter(this);
    }
}

bool OpenedAfterMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && qobject_cast<MainMenuDialog*>(watched) != nullptr) {
        QApplication::instance()->removeEventFilter(this);
        // Once the paint is done, and once what it set going has run.
        QTimer::singleShot(0, this, [this] {
            QTimer::singleShot(0, this, [this] { window_ = std::exchange(open_, {})(); });
        });
    }
    return false;
}

}  // namespace app
