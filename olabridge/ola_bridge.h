#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dmx/driven_interface.h"
#include "dmx/interface_watch.h"
#include "olabridge/frame_timer.h"

namespace olabridge {

// olad's RPC port unless told otherwise.
inline constexpr std::uint16_t kDefaultOladPort = 9010;

struct BridgeSettings {
    // The OLA universe sent to the interface's DMX output.
    std::optional<unsigned> outputUniverse;
    // The OLA universe that carries what the interface receives.
    std::optional<unsigned> inputUniverse;
    std::uint16_t oladPort = kDefaultOladPort;
};

// Tells the technician what happens, one line at a time, without the
// program's name.
using Say = std::function<void(const std::string&)>;

// The bridge between olad and the interface it drives: OLA's client and the
// interface on one event loop. It follows olad (gone: says so, puts the
// interface into stand-by, connects again every second) and the interface as
// the program's held interface does (a removal of its own path, or a transfer
// refused while it is no longer plugged in: it says so and waits; the same
// interface back: it takes it again and goes on with the current universe).
// The frame timer paces the line: each frame it takes what olad has handed
// over, starts one frame with the newest universe (so the line is never more
// than a frame behind olad, however fast olad sends), and reads the input.
class OlaBridge {
public:
    // `interface` is open on the interface `identity` names at the start.
    OlaBridge(BridgeSettings settings, dmx::InterfaceWatch& watch, dmx::DrivenInterface& interface,
              dmx::InterfaceIdentity identity, Say say,
              std::unique_ptr<FrameTimer> frameTimer = lineFrameTimer());
    ~OlaBridge();
    OlaBridge(const OlaBridge&) = delete;
    OlaBridge& operator=(const OlaBridge&) = delete;

    // The first connection to olad. Returns false when none answers.
    bool connectToOlad();
    // run() ends when `fd` becomes readable (a signalfd, an eventfd).
    void stopWhenReadable(int fd);
    // Bridges until requestStop() or the stop descriptor, then puts the
    // interface into stand-by.
    void run();
    // May be called from any thread.
    void requestStop();

private:
    class Loop;
    std::unique_ptr<Loop> loop_;
};

}  // namespace olabridge
