#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

namespace app {

// Turns SIGINT and SIGTERM into the end a technician gets by closing the main
// menu: the windows open at the time are closed from the top down, as if the
// user closed each one, so every tool runs its own close steps, the main menu
// its steps after the tool, and the program then closes the interface.
//
// One instance at a time; the signals' previous handling comes back when it is
// destroyed.
class OrderlyTermination : public QObject {
public:
    OrderlyTermination();
    ~OrderlyTermination() override;
    OrderlyTermination(const OrderlyTermination&) = delete;
    OrderlyTermination& operator=(const OrderlyTermination&) = delete;

    bool requested() const { return requested_; }

private:
    void onSignalArrived();
    void closeTopWindow();

    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer closer_;
    bool requested_ = false;
};

}  // namespace app
