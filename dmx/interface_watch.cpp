#include "dmx/interface_watch.h"

#include <algorithm>

#include "dmx/interface_ids.h"

namespace dmx {

namespace {

// Compared only when both sides know it: a system that gives no port (or a
// device without a serial) must not make every plugging a stranger.
bool agreeWhereKnown(const std::string& a, const std::string& b) {
    return a.empty() || b.empty() || a == b;
}

}  // namespace

bool InterfaceIdentity::sameInterfaceAs(const InterfaceIdentity& other) const {
    return vendorId == other.vendorId && productId == other.productId &&
           manufacturer == other.manufacturer && product == other.product &&
           agreeWhereKnown(serial, other.serial) && agreeWhereKnown(port, other.port);
}

bool isInterface(std::uint16_t vendorId, std::uint16_t productId) {
    return vendorId == kInterfaceVendorId &&
           (productId == kKp30ProductId || productId == kClassicProductId);
}

void orderAsTheSearch(std::vector<InterfaceIdentity>& interfaces) {
    std::stable_partition(interfaces.begin(), interfaces.end(), [](const InterfaceIdentity& id) {
        return id.productId == kKp30ProductId;
    });
}

}  // namespace dmx
