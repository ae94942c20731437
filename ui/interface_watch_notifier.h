#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>
#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#endif

#include "dmx/interface_watch.h"

Q_DECLARE_METATYPE(dmx::InterfaceIdentity)

namespace ui {

// Brings the interface watch into the event loop: when the watch's descriptor
// turns readable (on Windows, its event handle is set), its events go out as
// signals, oldest first.
class InterfaceWatchNotifier : public QObject {
    Q_OBJECT
public:
    // The watch must outlive the notifier.
    explicit InterfaceWatchNotifier(dmx::InterfaceWatch& watch, QObject* parent = nullptr);

    dmx::InterfaceWatch& watch() const { return watch_; }

    // Takes the waiting events and signals each; the socket notifier calls it.
    void deliverEvents();

signals:
    void arrived(const dmx::InterfaceIdentity& identity);
    void removed(const dmx::InterfaceIdentity& identity);

private:
    dmx::InterfaceWatch& watch_;
    std::unique_ptr<QSocketNotifier> notifier_;
#ifdef Q_OS_WIN
    std::unique_ptr<QWinEventNotifier> eventNotifier_;
#endif
};

}  // namespace ui
