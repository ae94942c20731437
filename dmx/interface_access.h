#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dmx/driven_interface.h"
#include "dmx/interface_watch.h"

namespace dmx {

// What the start-up tells the technician about the search, word for word.
inline constexpr char kFoundKp30Message[] = "find device \"KP-30\"";
inline constexpr char kNotFoundMessage[] = "Cound not find USB to DMX device";

enum class OpenedInterface { None, Kp30, Classic };

// The program's device search: the KP-30 first, then the older interface; the
// first one that opens is taken on `interface`. When none opens and one was
// found in use by another program, `inUse` (when given) says so in words.
OpenedInterface openInterface(DrivenInterface& interface, std::string* inUse = nullptr);

// The interfaces of both products whose strings are the library's, in the
// device search's order, as the library lists them (no port: the library
// knows none).
std::vector<InterfaceIdentity> listInterfaces();

// Where the kernel lists hidraw nodes and where their device files are.
struct HidrawLocations {
    std::filesystem::path sysClassHidraw = "/sys/class/hidraw";
    std::filesystem::path devices = "/dev";
};

// A hidraw node of the USB-to-DMX interface (vendor 0x8888, product 0x0102 or
// 0x0101) and whether this user may open it for reading and writing.
struct InterfaceNode {
    std::filesystem::path deviceFile;
    bool accessible;
};

// The interface's hidraw nodes, in name order. Found when the device search
// found nothing, they tell "not plugged in" apart from "not allowed to open".
std::vector<InterfaceNode> findInterfaceNodes(const HidrawLocations& locations = {});

// What the technician is told, beyond the start-up message, when the search
// found nothing: that the interface is there but may not be opened and how to
// fix that, or that no interface is plugged in.
std::string explainMissingInterface(const std::vector<InterfaceNode>& nodes);

// The same when the interface chosen at `chosenPath` did not open, knowing
// where interfaces are plugged in (`pluggedIn`, their paths): that this user
// may not open the chosen one, else where the others are, else what the
// search as a whole would say.
std::string explainMissingChosenInterface(const std::string& chosenPath,
                                          const std::vector<std::string>& pluggedIn,
                                          const std::vector<InterfaceNode>& nodes);

// True when some node was found that this user may not open.
bool someNodeInaccessible(const std::vector<InterfaceNode>& nodes);

}  // namespace dmx
