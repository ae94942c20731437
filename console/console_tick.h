#pragma once

#include <chrono>

#include "console/console_storage.h"

struct ParlecInterface;

namespace console {

inline constexpr std::chrono::milliseconds kConsoleTickPeriod{25};

// While a chase plays on its own, a step lasts two ticks per position of the
// Speed trackbar, and three.
constexpr std::uint32_t stepTicks(std::uint16_t chaseSpeed) {
    return 2U * chaseSpeed + 3U;
}

struct TickOutcome {
    bool moved = false;  // the chase moved to another step
    bool sent = false;   // the interface took the output page
};

// One tick of the console, on the timer's thread: while a chase plays, moves
// on to the next step when the step time is up (or to the step chosen with the
// step selector); then fades the output page toward universe page 0 and sends
// it on `interface` as page 0 with the start flag. Holds the storage's mutex
// for all of that but the send. Says whether the chase moved to another step,
// for the tick's owner to show, and whether the interface took the page.
TickOutcome runConsoleTick(ConsoleStorage& storage, ParlecInterface* interface);

}  // namespace console
