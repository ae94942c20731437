// On Windows the interface is taken alone by the exclusive open of its device
// (no sharing of the handle parlec opens); this side locks nothing itself.
#include "dmx/interface_lock.h"

namespace dmx {

void InterfaceLock::release() {
    native_ = kNone;
}

LockAttempt lockInterface(const std::string& /*path*/) {
    return {};
}

}  // namespace dmx
