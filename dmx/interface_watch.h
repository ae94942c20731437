#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dmx {

// Who an interface is, as the system describes it when it is plugged in.
struct InterfaceIdentity {
    std::string path;  // what parlec opens; changes from one plugging to the next
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string manufacturer;
    std::string product;
    std::string serial;  // empty when the device reports none
    std::string port;    // the USB port ("1-2.3"); empty when the system gives none

    // The same interface plugged in again: the same ids and strings, and the
    // same port and serial where the system gives them (a field empty on either
    // side is not compared). The path is never compared: it changes with each
    // plugging.
    bool sameInterfaceAs(const InterfaceIdentity& other) const;
};

enum class InterfaceEventKind { Arrived, Removed };

struct InterfaceEvent {
    InterfaceEventKind kind;
    InterfaceIdentity identity;
};

// The system's word on USB-to-DMX interfaces coming and going. One per process
// side, owned by the program's main; the event loop waits on what the system
// gives to wait on: a descriptor on Linux, an event object on Windows.
class InterfaceWatch {
public:
    virtual ~InterfaceWatch() = default;

    // The interfaces (both products) plugged in now: the KP-30s first, then the
    // older ones, each group in the device search's order.
    virtual std::vector<InterfaceIdentity> present() const = 0;
    // Readable while events wait; -1 when this watch has none to watch, or
    // the system gives no descriptor for it (Windows: see eventHandle).
    virtual int fileDescriptor() const = 0;
    // Windows' counterpart: an event object (a HANDLE) that is set while
    // events wait; nullptr where the watch has a descriptor or nothing to watch.
    virtual void* eventHandle() const { return nullptr; }
    // Drains the waiting events, oldest first. Only interfaces (both products)
    // are reported; other devices never show.
    virtual std::vector<InterfaceEvent> takeEvents() = 0;
};

// True for the two products of the interface's maker.
bool isInterface(std::uint16_t vendorId, std::uint16_t productId);

// KP-30s before the older product; otherwise the order given is kept.
void orderAsTheSearch(std::vector<InterfaceIdentity>& interfaces);

// A device string as the system keeps it (UTF-8) turned into the 8-bit text
// the device search compares: each character below U+0100 becomes the byte of
// the same value, any other one (or a byte that is no UTF-8) a '?'.
std::string eightBitFromUtf8(std::string_view utf8);

}  // namespace dmx
