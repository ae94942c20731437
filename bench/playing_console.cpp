/*
 * Opens a console on the virtual interface, gives it two opposite steps, then sets its speed and
 * fade and starts it.
 */
#include "bench/playing_console.h"

#include <mutex>

#include "console/console_storage.h"
#include "parlec/parlec.h"

namespace console_bench {

namespace {
constexpr std::uint8_t kDark = 0;
constexpr std::uint8_t kFull = 255;
constexpr std::uint8_t kStepCount = 2;
}  // namespace

PlayingConsole::PlayingConsole(std::uint16_t chaseSpeed, std::uint16_t fadeTime) {
    console_ = std::make_unique<console::DmxConsole>(storage_, output_);
    console_->setUp();
    {
        // Guards the step writes only; the lock is released before the console's own methods are
        // called.
        std::lock_guard lock(storage_.mutex);
        storage_.state.steps[0].fill(kDark);
        storage_.state.steps[1].fill(kFull);
        storage_.state.stepCount = kStepCount;
    }
    console_->setChaseSpeed(chaseSpeed);
    console_->setFadeTime(fadeTime);
    console_->runOrStop();
}

// Members go in reverse order, so console_ is destroyed before the output_ and storage_ it was
// built on.
PlayingConsole::~PlayingConsole() = default;

}  // namespace console_bench
