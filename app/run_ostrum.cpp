#include "app/run_ostrum.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <optional>
#include <utility>

#include "app/application.h"
#include "app/display_check.h"
#include "app/main_menu_dialog.h"
#include "app/realtime_priority.h"
#include "app/start_check.h"

namespace app {

namespace {

// Opens the companion window once the main menu has first been painted: the
// menu comes first, and nothing it does not need is built before its first
// paint (a window built on its show would be built before it is drawn). It
// waits, too, for what that paint set going, the painting threads among it,
// so that its own paint never needs a new thread.
class OpenedAfterMenu : public QObject {
public:
    explicit OpenedAfterMenu(CompanionWindow open) : open_(std::move(open)) {
        if (open_) {
            QApplication::instance()->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && qobject_cast<MainMenuDialog*>(watched) != nullptr) {
            QApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                QTimer::singleShot(0, this, [this] { window_ = std::exchange(open_, {})(); });
            });
        }
        return false;
    }

private:
    CompanionWindow open_;
    std::unique_ptr<QWidget> window_;
};

}  // namespace

int runOstrum(int argc, char** argv, const StartOptions& options, dmx::InterfaceWatch* watch,
              const CompanionWindow& besideTheMenu) {
    if (!displayNamed(argc, argv)) {
        return kExitNoDisplay;
    }
    std::optional<DisplayFailureGuard> displayGuard(std::in_place, argc > 0 ? argv[0] : nullptr);
    QApplication application(argc, argv);
    displayGuard.reset();
    configureApplication();
    closeAtMenuIfAsked();
    offerRealTimePriority();
    // Gone before the application is.
    const OpenedAfterMenu companion(besideTheMenu);
    app::Application ostrum;
    ostrum.setInterfaceWatch(watch);
    ostrum.setDevicePath(options.devicePath);
    ostrum.setChaseFile(options.chaseFile);
    ostrum.run();
    return ostrum.exitCode();
}

}  // namespace app
