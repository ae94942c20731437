#pragma once

#include <functional>
#include <memory>

namespace app {

// Where the system's requests to end the program come from: signals on
// Linux, the session's end and the console's control events on Windows.
// Each request reaches the handler on the thread that made this object (the
// GUI thread), through its event loop; the system's own way of ending the
// program comes back when the object is destroyed.
class TerminationRequests {
public:
    explicit TerminationRequests(std::function<void()> onRequest);
    ~TerminationRequests();
    TerminationRequests(const TerminationRequests&) = delete;
    TerminationRequests& operator=(const TerminationRequests&) = delete;

    // Each platform's own state; public so that the platform's handlers,
    // which the system calls, may name it.
    struct Listener;

private:
    std::unique_ptr<Listener> listener_;
};

}  // namespace app
