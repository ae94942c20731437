#include "hotplug/windows_interface_watch.h"

#include <array>
#include <cstdint>

#include "dmx/interface_ids.h"
#include "parlec/parlec.h"

namespace hotplug {

namespace {

// More interfaces than any bench holds; a longer list is cut.
constexpr std::int32_t kListRoom = 64;

void addInterfaces(std::uint16_t productId, std::vector<dmx::InterfaceIdentity>& interfaces) {
    std::array<ParlecInterfaceInfo, kListRoom> infos{};
    const std::int32_t found =
        ParlecListInterfaces(dmx::kInterfaceVendorId, productId, infos.data(), kListRoom);
    for (std::int32_t i = 0; i < std::min(found, kListRoom); ++i) {
        const ParlecInterfaceInfo& info = infos[static_cast<std::size_t>(i)];
        interfaces.push_back({info.path,
                              static_cast<std::uint16_t>(info.vendorId),
                              static_cast<std::uint16_t>(info.productId),
                              info.manufacturer,
                              info.product,
                              info.serial,
                              {}});
    }
}

}  // namespace

std::vector<dmx::InterfaceIdentity> WindowsInterfaceWatch::present() const {
    std::vector<dmx::InterfaceIdentity> interfaces;
    addInterfaces(dmx::kKp30ProductId, interfaces);
    addInterfaces(dmx::kClassicProductId, interfaces);
    return interfaces;
}

}  // namespace hotplug
