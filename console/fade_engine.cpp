/*
 * Moves output channels toward their targets in whole steps and spreads the remainder of the
 * division over the ticks, so no fractions are needed. fadeReset or fadeRecompute must fill the
 * table before fadeOutput runs, since each tick updates the accumulators they set.
 */
#include "console/fade_engine.h"

#include <cstdlib>

namespace console {

namespace {

constexpr std::uint16_t kTicksPerTenth = 4;
// Covers the largest difference between two 8-bit values, so one tick always reaches the target.
constexpr std::uint16_t kResetQuotient = 255;
constexpr std::uint16_t kShortestFade = 1;

std::uint16_t u16(unsigned value) {
    return static_cast<std::uint16_t>(value);
}

// From 0 to 10 in 4 ticks, quotient, remainder and starting accumulator are all 2, giving 3, 5, 8,
// 10.
std::uint8_t rise(FadeTable& table, std::size_t i, std::uint16_t from, std::uint16_t to) {
    std::uint16_t value = u16(from + table.quotient[i]);
    std::uint16_t& accumulator = table.accumulator[i];
    accumulator = u16(accumulator + table.remainder[i]);
    if (accumulator >= table.divisor[i]) {
        accumulator = u16(accumulator - table.divisor[i]);
        value = u16(value + 1);
    }
    return static_cast<std::uint8_t>(value > to ? to : value);
}

// The mirror case, 10 to 0 in 4 ticks, gives 8, 5, 3, 0.
std::uint8_t fall(FadeTable& table, std::size_t i, std::uint16_t from, std::uint16_t to) {
    std::uint16_t value = u16(from - table.quotient[i]);
    std::uint16_t& accumulator = table.accumulator[i];
    if (accumulator >= table.remainder[i]) {
        accumulator = u16(accumulator - table.remainder[i]);
    } else {
        accumulator = u16(accumulator + table.divisor[i] - table.remainder[i]);
        value = u16(value - 1);
    }
    // Above `from`: the subtraction went below zero.
    return static_cast<std::uint8_t>(value < to || value > from ? to : value);
}

}  // namespace

void fadeReset(FadeTable& table) {
    table.divisor.fill(kShortestFade);
    table.quotient.fill(kResetQuotient);
    table.remainder.fill(0);
    table.accumulator.fill(0);
}

void fadeRecompute(FadeTable& table, const ChasePage& from, const ChasePage& to,
                   std::uint16_t fadeTime) {
    std::uint16_t ticks = u16(kTicksPerTenth * fadeTime);
    // A fade time of 0 would otherwise divide by zero below.
    if (ticks == 0) {
        ticks = kShortestFade;
    }
    for (std::size_t i = 0; i < kChaseChannelCount; ++i) {
        const auto difference = u16(std::abs(int{to[i]} - int{from[i]}));
        table.divisor[i] = ticks;
        table.quotient[i] = u16(difference / ticks);
        table.remainder[i] = u16(difference % ticks);
        // Starting at half the divisor centres the extra steps within the fade.
        table.accumulator[i] = u16(ticks / 2);
    }
}

void fadeOutput(FadeTable& table, ChasePage& output, ConstChaseChannels target) {
    for (std::size_t i = 0; i < kChaseChannelCount; ++i) {
        const std::uint16_t current = output[i];
        const std::uint16_t goal = target[i];
        if (current == goal) {
            table.accumulator[i] = 0;
        } else if (current < goal) {
            output[i] = rise(table, i, current, goal);
        } else {
            output[i] = fall(table, i, current, goal);
        }
    }
}

}  // namespace console
