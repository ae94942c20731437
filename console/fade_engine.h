#pragma once

#include <array>
#include <cstdint>

#include "console/chase_page.h"

namespace console {

// Per-channel state of the integer fade that moves the output page toward
// universe page 0, one tick at a time. All of it is 16-bit and wraps as such.
struct FadeTable {
    std::array<std::uint16_t, kChaseChannelCount> quotient{};     // whole change per tick
    std::array<std::uint16_t, kChaseChannelCount> remainder{};    // what the quotient leaves
    std::array<std::uint16_t, kChaseChannelCount> divisor{};      // ticks the fade lasts, >= 1
    std::array<std::uint16_t, kChaseChannelCount> accumulator{};  // spreads the remainder
};

// Every channel reaches its target at the next tick, whatever the difference.
void fadeReset(FadeTable& table);

// A fade from step `from` to step `to` lasting `fadeTime` tenths of a second,
// four ticks each. The increments come from the two steps' stored values, not
// from where the output page stands.
void fadeRecompute(FadeTable& table, const ChasePage& from, const ChasePage& to,
                   std::uint16_t fadeTime);

// One tick of the fade: each output channel moves toward its target.
void fadeOutput(FadeTable& table, ChasePage& output, ConstChaseChannels target);

}  // namespace console
