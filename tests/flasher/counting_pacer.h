#pragma once

#include <functional>
#include <utility>

#include "flasher/flasher.h"

namespace flasher_testing {

// Ticks without waiting, and lets the test act at a given tick (stop the run,
// lose the interface); counts the ticks.
class CountingPacer : public flasher::Pacer {
public:
    explicit CountingPacer(std::function<void(int)> onTick = {}) : onTick_(std::move(onTick)) {}
    void waitForNextTick() override {
        ++ticks_;
        if (onTick_) {
            onTick_(ticks_);
        }
    }
    int ticks() const { return ticks_; }

private:
    std::function<void(int)> onTick_;
    int ticks_ = 0;
};

}  // namespace flasher_testing
