/*
 * Builds the list of plugged-in interfaces from one library search per product id, each asking
 * first for a count and then for that many entries, which are turned into identities and joined.
 */
#include "flasher/searched_interfaces.h"

#include <array>
#include <cstdint>

#include "dmx/interface_ids.h"
#include "parlec/parlec.h"

namespace flasher {

namespace {

std::vector<dmx::InterfaceIdentity> listed(std::int32_t productId) {
    const std::int32_t count = ParlecListInterfaces(dmx::kInterfaceVendorId, productId, nullptr, 0);
    std::vector<ParlecInterfaceInfo> infos(static_cast<std::size_t>(count));
    // An interface plugged in between the two calls waits for the next list.
    const std::int32_t filled =
        ParlecListInterfaces(dmx::kInterfaceVendorId, productId, infos.data(), count);
    // With room for 2, a second answer of 3 still keeps 2, and an answer of 1 cuts off the entry
    // that was not filled.
    infos.resize(static_cast<std::size_t>(std::min(count, filled)));
    std::vector<dmx::InterfaceIdentity> identities;
    for (const ParlecInterfaceInfo& info : infos) {
        // The port stays unset, so interfaceLabel falls back on the serial, or on the path alone.
        dmx::InterfaceIdentity identity;
        identity.path = info.path;
        identity.vendorId = static_cast<std::uint16_t>(info.vendorId);
        identity.productId = static_cast<std::uint16_t>(info.productId);
        identity.manufacturer = info.manufacturer;
        identity.product = info.product;
        identity.serial = info.serial;
        identities.push_back(identity);
    }
    return identities;
}

}  // namespace

std::vector<dmx::InterfaceIdentity> SearchedInterfaces::present() const {
    std::vector<dmx::InterfaceIdentity> interfaces;
    // Callers keep this order: listInterfaces prints KP-30 interfaces before classic ones.
    for (const std::int32_t productId : {dmx::kKp30ProductId, dmx::kClassicProductId}) {
        const std::vector<dmx::InterfaceIdentity> found = listed(productId);
        interfaces.insert(interfaces.end(), found.begin(), found.end());
    }
    return interfaces;
}

}  // namespace flasher
