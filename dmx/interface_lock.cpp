/*
 * Moves a lock between owners by leaving kNone in the source, so that one object alone closes the
 * handle, and words the refusal message.
 */
#include "dmx/interface_lock.h"

#include <utility>

namespace dmx {

InterfaceLock::InterfaceLock(InterfaceLock&& other) noexcept
    : native_(std::exchange(other.native_, kNone)) {}

InterfaceLock& InterfaceLock::operator=(InterfaceLock&& other) noexcept {
    // Without this test a self-move would release the lock it should keep.
    if (this != &other) {
        release();
        native_ = std::exchange(other.native_, kNone);
    }
    return *this;
}

std::string inUseMessage(const std::string& path, const std::string& holder) {
    return "the interface at " + path + " is in use by " +
           (holder.empty() ? std::string("another program") : holder) + "; close it first";
}

}  // namespace dmx
