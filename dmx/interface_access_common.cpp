// What the device search's diagnosis says alike on every platform; the
// platforms' sides find the interface's nodes and word what keeps them shut.
#include <algorithm>
#include <iterator>

#include "dmx/interface_access.h"

namespace dmx {

namespace {

// Paths are compared as the UTF-8 text parlec takes and gives.
std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

}  // namespace

bool someNodeInaccessible(const std::vector<InterfaceNode>& nodes) {
    return std::any_of(nodes.begin(), nodes.end(),
                       [](const InterfaceNode& node) { return !node.accessible; });
}

std::string explainMissingChosenInterface(const std::string& chosenPath,
                                          const std::vector<std::string>& pluggedIn,
                                          const std::vector<InterfaceNode>& nodes) {
    const auto chosenLocked =
        std::find_if(nodes.begin(), nodes.end(), [&chosenPath](const InterfaceNode& node) {
            return utf8(node.deviceFile) == chosenPath && !node.accessible;
        });
    if (chosenLocked != nodes.end()) {
        return explainMissingInterface({*chosenLocked});
    }
    std::vector<std::string> elsewhere;
    std::copy_if(pluggedIn.begin(), pluggedIn.end(), std::back_inserter(elsewhere),
                 [&chosenPath](const std::string& path) { return path != chosenPath; });
    if (elsewhere.empty()) {
        return explainMissingInterface(nodes);
    }
    std::string text = "Nothing opens at " + chosenPath + "; " +
                       (elsewhere.size() == 1 ? "an interface is plugged in at "
                                              : "interfaces are plugged in at ");
    for (std::size_t i = 0; i < elsewhere.size(); ++i) {
        text += (i == 0 ? "" : ", ") + elsewhere[i];
    }
    return text + ".";
}

}  // namespace dmx
