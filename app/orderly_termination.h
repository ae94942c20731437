#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

namespace app {

class TerminationRequests;

// Turns the system's requests to end the program (SIGINT and SIGTERM; on
// Windows the session's end and the console's Ctrl-C, Ctrl-Break and close)
// into the end a technician gets by closing the main menu: the windows open
// at the time are closed from the top down, as if the user closed each one,
// so every tool runs its own close steps, the main menu its steps after the
// tool, and the program then closes the interface.
//
// One instance at a time; the system's previous handling comes back when it
// is destroyed.
class OrderlyTermination : public QObject {
public:
    OrderlyTermination();
    ~OrderlyTermination() override;
    OrderlyTermination(const OrderlyTermination&) = delete;
    OrderlyTermination& operator=(const OrderlyTermination&) = delete;

    bool requested() const { return requested_; }

private:
    void onRequest();
    void closeTopWindow();

    QTimer closer_;
    std::unique_ptr<TerminationRequests> requests_;
    bool requested_ = false;
};

}  // namespace app
