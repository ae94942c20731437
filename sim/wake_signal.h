#pragma once

// What wakes an event loop while the virtual watch holds events, one side per
// platform: an eventfd on Linux, an event handle on Windows (which has no
// descriptor to give).
namespace sim {

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void raise();
    void clear();
    // Readable while raised; -1 where the platform has none.
    int descriptor() const;
    // Set while raised; nullptr where the platform has a descriptor instead.
    void* handle() const { return handle_; }

private:
    void* handle_ = nullptr;  // Windows' event
    int fd_ = -1;             // Linux's eventfd
};

}  // namespace sim
