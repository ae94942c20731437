// The device search on the library's list, the same on every system.
#include <algorithm>
#include <cstdint>

#include "dmx/interface_access.h"
#include "dmx/interface_ids.h"
#include "parlec/parlec.h"

namespace dmx {

namespace {

void appendListed(std::int32_t productId, std::vector<InterfaceIdentity>& identities) {
    // Called without an array, this gives the count that sizes the array for the second call.
    const std::int32_t count = ParlecListInterfaces(kInterfaceVendorId, productId, nullptr, 0);
    std::vector<ParlecInterfaceInfo> infos(static_cast<std::size_t>(std::max(count, 0)));
    const std::int32_t filled = ParlecListInterfaces(kInterfaceVendorId, productId, infos.data(),
                                                     static_cast<std::int32_t>(infos.size()));
    // Interfaces may come or go between the two calls: with 2 counted, a second result of 3 is cut
    // to 2, and a result of 1 drops the blank last entry.
    infos.resize(static_cast<std::size_t>(std::clamp<std::int32_t>(filled, 0, count)));
    for (const ParlecInterfaceInfo& info : infos) {
        InterfaceIdentity identity;
        identity.path = info.path;
        identity.vendorId = static_cast<std::uint16_t>(info.vendorId);
        identity.productId = static_cast<std::uint16_t>(info.productId);
        identity.manufacturer = info.manufacturer;
        identity.product = info.product;
        identity.serial = info.serial;
        identities.push_back(std::move(identity));
    }
}

}  // namespace

std::vector<InterfaceIdentity> listInterfaces() {
    std::vector<InterfaceIdentity> identities;
    // This order makes openInterface() try every KP-30 before any older interface.
    appendListed(kKp30ProductId, identities);
    appendListed(kClassicProductId, identities);
    return identities;
}

// Tries the listed interfaces in turn and stops at the first that opens; its product id decides
// the value returned.
OpenedInterface openInterface(DrivenInterface& interface, std::string* inUse) {
    for (const InterfaceIdentity& identity : listInterfaces()) {
        const OpenResult result = interface.open(identity.path);
        if (result.opened()) {
            return identity.productId == kKp30ProductId ? OpenedInterface::Kp30
                                                        : OpenedInterface::Classic;
        }
        // The first in-use message is kept and the search goes on, so *inUse may be filled even
        // when a later interface opens.
        if (result.outcome == OpenOutcome::InUse && inUse != nullptr && inUse->empty()) {
            *inUse = result.message;
        }
    }
    return OpenedInterface::None;
}

}  // namespace dmx
