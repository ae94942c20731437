#pragma once

#include <cstdint>
#include <string>

namespace dmx {

struct LockAttempt;

// While it lives, this program holds the interface's device node alone: two
// programs on one interface would interleave their reports, and the one that
// ends would put the other's line into stand-by. An advisory lock on the node
// on Linux; on other systems the platform's exclusive open stands in for it.
class InterfaceLock {
public:
    InterfaceLock() = default;
    ~InterfaceLock() { release(); }
    InterfaceLock(InterfaceLock&& other) noexcept;
    InterfaceLock& operator=(InterfaceLock&& other) noexcept;
    InterfaceLock(const InterfaceLock&) = delete;
    InterfaceLock& operator=(const InterfaceLock&) = delete;

    void release();

private:
    friend struct LockAttempt;
    friend LockAttempt lockInterface(const std::string& path);

    explicit InterfaceLock(std::intptr_t native) : native_(native) {}

    static constexpr std::intptr_t kNone = -1;
    std::intptr_t native_ = kNone;  // the node's descriptor on Linux
};

struct LockAttempt {
    // Another program holds the interface; `holder` names it where the system
    // tells ("ostrum-ola-bridge (pid 4242)"), else it is empty.
    bool refused = false;
    std::string holder;
    // Held when taken; empty also when the node could not be locked at all
    // (not a file this user may open): the interface's own opening then says
    // why.
    InterfaceLock lock;
};

LockAttempt lockInterface(const std::string& path);

// "the interface at /dev/hidraw3 is in use by ostrum-ola-bridge (pid 4242);
// close it first"
std::string inUseMessage(const std::string& path, const std::string& holder);

}  // namespace dmx
