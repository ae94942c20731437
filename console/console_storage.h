#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "console/chase_page.h"
#include "console/fade_engine.h"
#include "dmx/universe.h"

namespace console {

// Room for 255 recorded steps and the end slot, the step being composed.
inline constexpr std::size_t kStepSlotCount = 256;
inline constexpr std::uint8_t kMaxStepCount = 255;

// Everything the console keeps between its dialog's handlers and the tick, and
// from one opening of the console to the next (its owner, the application,
// hands it to each console it opens). Fixed size, zero at start.
struct ConsoleState {
    dmx::UniverseBuffer universe{};  // the values the faders set; bytes 512.. stay 0
    ChasePage outputPage{};          // chase channels as the tick last sent them
    std::array<ChasePage, kStepSlotCount> steps{};
    std::uint8_t stepCount = 0;
    std::uint8_t currentStep = 0;
    ChasePage clipboard{};
    std::uint8_t clipboardFilled = 0;
    FadeTable fade{};
    std::uint16_t chaseSpeed = 0;     // Speed trackbar position
    std::uint16_t fadeTime = 0;       // tenths of a second
    std::uint16_t stepCountdown = 0;  // ticks left in the step that plays
    std::uint8_t running = 0;
    std::uint8_t jump = 0;  // the step selector took over during this play
    std::uint8_t requestedStep = 0;
    std::uint8_t recompute = 0;  // the next playing tick rebuilds the fade table
};

// One mutex guards all of it: the tick holds it for its whole work on it, and each
// handler for its whole change, so neither sees half of the other's work.
struct ConsoleStorage {
    std::mutex mutex;
    ConsoleState state;
};

}  // namespace console
