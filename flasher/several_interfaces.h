#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dmx/driven_interface.h"
#include "dmx/interface_watch.h"
#include "flasher/flasher.h"

// Choosing among the interfaces plugged in, and flashing all of them at once.
namespace flasher {

// Follows the path given to --device when no interface is there.
inline constexpr char kNoInterfaceThere[] =
    ": no USB to DMX interface is plugged in there (ostrum-upgrade --list shows those that are)";

// "/dev/hidraw3  KP-30 "USB-DMX512 Interface"  USB port 1-2.3  serial 00A1",
// leaving out what the system does not say.
std::string listLine(const dmx::InterfaceIdentity& identity);
// The name of an interface on its progress and result lines: the path, and
// the USB port (or else the serial) where known.
std::string interfaceLabel(const dmx::InterfaceIdentity& identity);

// The interface at `path`, as --list gives it or as a link to it.
std::optional<dmx::InterfaceIdentity> findInterface(
    const std::vector<dmx::InterfaceIdentity>& interfaces, const std::string& path);
// Why an interface that is plugged in could not be opened, from what its
// opening said.
std::string whyNotOpened(const dmx::InterfaceIdentity& identity, const dmx::OpenResult& result);

// --list: a line per interface, KP-30 first. With none it says so as the
// device search does, and returns kExitFailed.
int listInterfaces(const dmx::InterfaceWatch& watch, const Reporting& reporting);

// --all: the file to every interface plugged in, each on a thread of its own
// with its own handle and pacer, so that one that stalls or is pulled holds
// none of the others back. Every interface ends in stand-by. Returns
// kExitFinished only when each one finished; otherwise a line names each
// that did not and why.
int runOnEveryInterface(const Options& options, const dmx::InterfaceWatch& watch,
                        const PacerMaker& pacers, const std::atomic<int>& stopSignal,
                        const Reporting& reporting);

}  // namespace flasher
