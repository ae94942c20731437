#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dmx/interface_watch.h"

namespace flasher {

// What the device search makes of the interfaces plugged in: those it would
// take, and for one with the interface's ids that it passes over, why. The
// search is asked without sending anything to any interface.

// The paths of the interfaces (both products) that the device search takes.
std::vector<std::string> pathsTheSearchTakes();

// A device file this user may not open for reading and writing. A path that
// is no file (the virtual interface's) is left to the open to judge.
bool deviceFileRefused(const std::string& path);

// Why the device search passes over `identity`, or nothing when `identity`'s
// path is one of `taken`.
std::optional<std::string> whyNotTaken(const dmx::InterfaceIdentity& identity,
                                       const std::vector<std::string>& taken);

// Whether the strings the system gives for `identity` are those the device
// search expects.
bool reportsTheExpectedStrings(const dmx::InterfaceIdentity& identity);
// Why an interface with the right ids is not the interface: what it reports
// instead of the expected USB strings.
std::string stringsNotTheInterfaces(const dmx::InterfaceIdentity& identity);

}  // namespace flasher
