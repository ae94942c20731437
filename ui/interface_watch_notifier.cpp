/*
 * Turns the watch's wake-ups into Qt signals. The constructor arms a single notifier, on the event
 * handle or else the file descriptor, and each activation drains the watch through deliverEvents.
 */
#include "ui/interface_watch_notifier.h"

namespace ui {

InterfaceWatchNotifier::InterfaceWatchNotifier(dmx::InterfaceWatch& watch, QObject* parent)
    : QObject(parent), watch_(watch) {
    // A queued connection copies its arguments by metatype, so the identity is registered before a
    // signal can go out.
    qRegisterMetaType<dmx::InterfaceIdentity>();
#ifdef Q_OS_WIN
    if (void* handle = watch_.eventHandle(); handle != nullptr) {
        eventNotifier_ = std::make_unique<QWinEventNotifier>(handle);
        connect(eventNotifier_.get(), &QWinEventNotifier::activated, this,
                &InterfaceWatchNotifier::deliverEvents);
        // One wake-up source is enough; the descriptor is tried only without a handle.
        return;
    }
#endif
    if (watch_.fileDescriptor() < 0) {
        return;  // nothing to watch: no event ever comes
    }
    notifier_ = std::make_unique<QSocketNotifier>(watch_.fileDescriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this,
            &InterfaceWatchNotifier::deliverEvents);
}

void InterfaceWatchNotifier::deliverEvents() {
    for (const dmx::InterfaceEvent& event : watch_.takeEvents()) {
        if (event.kind == dmx::InterfaceEventKind::Arrived) {
            emit arrived(event.identity);
        } else {
            emit removed(event.identity);
        }
    }
}

}  // namespace ui
