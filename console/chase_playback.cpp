// Run, Stop, manual stepping and the two trackbars: the methods of DmxConsole
// that start and steer what the tick plays.
#include <algorithm>

#include "console/dmx_console.h"
#include "console/time_text.h"

namespace console {

void DmxConsole::runOrStop() {
    std::lock_guard lock(storage_.mutex);
    ConsoleState& state = storage_.state;
    if (state.running == 0) {
        run(state);
    } else {
        stop(state);
    }
}

void DmxConsole::run(ConsoleState& state) {
    // The chase starts on its first step without a fade.
    loadChaseChannels(state.universe, state.steps[0]);
    state.outputPage = state.steps[0];
    // The first step lasts chase speed + 1 ticks.
    state.stepCountdown = state.chaseSpeed;
    state.currentStep = 0;

    panel_.playing = true;
    panel_.faderBankEnabled = false;
    panel_.standAloneEnabled = false;
    panel_.cleanEnabled = false;
    panel_.deleteEnabled = false;
    panel_.copyEnabled = false;
    panel_.addEnabled = false;
    panel_.pasteEnabled = false;
    panel_.insertEnabled = false;
    panel_.openEnabled = false;
    panel_.saveEnabled = false;
    panel_.allEnabled = false;
    // An empty chase from a file plays slot 0 alone, never the stale slots
    // beyond it.
    setStepSelectorMaximum(std::max(state.stepCount - 1, 0));

    state.running = 1;
    state.jump = 0;
}

void DmxConsole::stop(ConsoleState& state) {
    state.running = 0;
    fadeReset(state.fade);

    panel_.playing = false;
    panel_.faderBankEnabled = true;
    panel_.standAloneEnabled = true;
    panel_.cleanEnabled = true;
    panel_.deleteEnabled = true;
    panel_.copyEnabled = true;
    panel_.addEnabled = true;
    panel_.pasteEnabled = state.clipboardFilled != 0;
    panel_.insertEnabled = true;
    panel_.openEnabled = true;
    panel_.saveEnabled = true;
    panel_.speedEnabled = true;
    panel_.allEnabled = true;
    setStepSelectorMaximum(state.stepCount);
    showRecordTarget(state);
}

void DmxConsole::manualStep(ConsoleState& state, int position) {
    state.jump = 1;
    state.requestedStep = static_cast<std::uint8_t>(position);
    panel_.speedEnabled = false;
}

void DmxConsole::setChaseSpeed(int position) {
    panel_.speedPosition = position;
    panel_.speedText = stepTimeText(static_cast<std::uint16_t>(position));
    std::lock_guard lock(storage_.mutex);
    storage_.state.chaseSpeed = static_cast<std::uint16_t>(position);
}

void DmxConsole::setFadeTime(int position) {
    panel_.fadeTimePosition = position;
    panel_.fadeTimeText = timeText(static_cast<std::uint32_t>(position));
    std::lock_guard lock(storage_.mutex);
    storage_.state.fadeTime = static_cast<std::uint16_t>(position);
    storage_.state.recompute = 1;
}

}  // namespace console
