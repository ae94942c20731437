#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "dmx/interface_watch.h"

Q_DECLARE_METATYPE(dmx::InterfaceIdentity)

namespace ui {

// Brings the interface watch into the event loop: when the watch's descriptor
// turns readable, its events go out as signals, oldest first.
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
};

}  // namespace ui
