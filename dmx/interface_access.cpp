/*
 * Finds the hidraw nodes of the supported interfaces and words the reason why none could be used.
 * The scan walks the sysfs directory, keeps the entries whose uevent has a matching HID_ID line,
 * and notes whether this user may open each device file. The explanation works from that list
 * alone, so it describes the moment of the scan.
 */
#include "dmx/interface_access.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

#include "dmx/interface_ids.h"
#include "parlec/parlec.h"

namespace dmx {

namespace {

namespace fs = std::filesystem;

constexpr char kHidIdKey[] = "HID_ID=";
constexpr int kHexBase = 16;

// The uevent's HID_ID line reads bus:vendor:product in hex, for example
// "HID_ID=0003:00008888:00000102".
bool isInterfaceHidId(const std::string& line) {
    if (line.rfind(kHidIdKey, 0) != 0) {
        return false;
    }
    const std::string value = line.substr(sizeof kHidIdKey - 1);
    const std::size_t firstColon = value.find(':');
    // With no first colon, npos + 1 wraps to 0 and this search finds nothing either, so the check
    // below covers both.
    const std::size_t secondColon = value.find(':', firstColon + 1);
    if (firstColon == std::string::npos || secondColon == std::string::npos) {
        return false;
    }
    try {
        // For "0003:00008888:00000102" the colons are at 4 and 13, so this takes the 8 characters
        // from 5. stol throws on a field without hex digits or out of range, which counts as no
        // match.
        const long vendor = std::stol(value.substr(firstColon + 1, secondColon - firstColon - 1),
                                      nullptr, kHexBase);
        const long product = std::stol(value.substr(secondColon + 1), nullptr, kHexBase);
        return vendor == dmx::kInterfaceVendorId &&
               (product == dmx::kKp30ProductId || product == dmx::kClassicProductId);
    } catch (const std::exception&) {
        return false;
    }
}

bool ueventNamesInterface(const fs::path& uevent) {
    std::ifstream in(uevent);
    std::string line;
    while (std::getline(in, line)) {
        if (isInterfaceHidId(line)) {
            return true;
        }
    }
    return false;
}

// access() judges by the real user ID and leaves the device unopened.
bool mayOpenForReadAndWrite(const fs::path& deviceFile) {
    return ::access(deviceFile.c_str(), R_OK | W_OK) == 0;
}

}  // namespace

std::vector<InterfaceNode> findInterfaceNodes(const HidrawLocations& locations) {
    std::vector<InterfaceNode> nodes;
    // With an error code given, a directory that cannot be opened yields no entries instead of
    // throwing.
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(locations.sysClassHidraw, error)) {
        if (!ueventNamesInterface(entry.path() / "device" / "uevent")) {
            continue;
        }
        const fs::path deviceFile = locations.devices / entry.path().filename();
        nodes.push_back({deviceFile, mayOpenForReadAndWrite(deviceFile)});
    }
    // Directory order is unspecified. Names compare as text, so hidraw10 precedes hidraw2.
    std::sort(nodes.begin(), nodes.end(), [](const InterfaceNode& a, const InterfaceNode& b) {
        return a.deviceFile < b.deviceFile;
    });
    return nodes;
}

std::string explainMissingInterface(const std::vector<InterfaceNode>& nodes) {
    for (const InterfaceNode& node : nodes) {
        if (!node.accessible) {
            return "The interface is plugged in (" + node.deviceFile.string() +
                   ") but this user may not open it: install the udev rule 70-ostrum.rules "
                   "(see the README), then unplug the interface and plug it in again.";
        }
    }
    if (nodes.empty()) {
        return "No USB-to-DMX interface (USB 8888:0102 or 8888:0101) is plugged in.";
    }
    // Here the list has at least one node, so front() is valid, and all are accessible.
    return "The interface is plugged in (" + nodes.front().deviceFile.string() +
           ") but did not identify itself with the expected USB strings (see the README's "
           "troubleshooting).";
}

}  // namespace dmx
