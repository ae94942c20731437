#include "flasher/search_verdict.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "dmx/interface_ids.h"
#include "parlec/parlec.h"

namespace flasher {

namespace {

void addPathsTaken(std::int32_t productId, std::vector<std::string>& paths) {
    const std::int32_t found = ParlecListInterfaces(dmx::kInterfaceVendorId, productId, nullptr, 0);
    if (found <= 0) {
        return;
    }
    // Room for one more, in case another is plugged in between the two calls.
    std::vector<ParlecInterfaceInfo> infos(static_cast<std::size_t>(found) + 1);
    const std::int32_t listed = ParlecListInterfaces(dmx::kInterfaceVendorId, productId,
                                                     infos.data(),
                                                     static_cast<std::int32_t>(infos.size()));
    const auto count = static_cast<std::size_t>(std::min<std::int32_t>(listed, infos.size()));
    for (std::size_t i = 0; i < count; ++i) {
        paths.emplace_back(infos[i].path);
    }
}

std::string reported(const std::string& text, const char* what) {
    return text.empty() ? std::string("no ") + what + " string"
                        : std::string(what) + " \"" + text + '"';
}

}  // namespace

std::vector<std::string> pathsTheSearchTakes() {
    std::vector<std::string> paths;
    addPathsTaken(dmx::kKp30ProductId, paths);
    addPathsTaken(dmx::kClassicProductId, paths);
    return paths;
}

bool deviceFileRefused(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error) && ::access(path.c_str(), R_OK | W_OK) != 0;
}

std::string stringsNotTheInterfaces(const dmx::InterfaceIdentity& identity) {
    return "it did not identify itself with the expected USB strings: it reports " +
           reported(identity.manufacturer, "manufacturer") + " and " +
           reported(identity.product, "product") + " (see the README's troubleshooting)";
}

std::optional<std::string> whyNotTaken(const dmx::InterfaceIdentity& identity,
                                       const std::vector<std::string>& taken) {
    if (std::find(taken.begin(), taken.end(), identity.path) != taken.end()) {
        return std::nullopt;
    }
    if (deviceFileRefused(identity.path)) {
        return "this user may not open it: install the udev rule 70-ostrum.rules (see the "
               "README), then unplug the interface and plug it in again";
    }
    if (!reportsTheExpectedStrings(identity)) {
        return stringsNotTheInterfaces(identity);
    }
    return "it could not be opened (was it unplugged?)";
}

bool reportsTheExpectedStrings(const dmx::InterfaceIdentity& identity) {
    return identity.manufacturer == PARLEC_EXPECTED_MANUFACTURER &&
           identity.product == PARLEC_EXPECTED_PRODUCT;
}

}  // namespace flasher
