// Editing the chase while no chase plays: the methods of DmxConsole that work
// on the step store, with the enable rules of the editing buttons.
#include <algorithm>

#include "console/dmx_console.h"

namespace console {

// Stores channels 1 to 142 of the universe in the current slot. Below stepCount that overwrites a
// recorded step; at stepCount it fills the end slot, which then becomes a step. The store
// therefore needs one slot beyond kMaxStepCount.
void DmxConsole::recordStep() {
    std::lock_guard lock(storage_.mutex);
    ConsoleState& state = storage_.state;
    state.steps[state.currentStep] = chasePageOf(state.universe);
    if (state.currentStep < state.stepCount) {
        return;  // an overwrite
    }
    if (state.stepCount == kMaxStepCount) {
        return;  // the chase is full: the end slot was recorded, nothing more
    }
    // Both counters move together, so the console stands on the new end slot and the next
    // recording appends again. With 2 steps and currentStep 2, slot 2 is filled and both become 3.
    ++state.currentStep;
    ++state.stepCount;
    if (state.stepCount == kMaxStepCount) {
        panel_.addEnabled = false;
    } else if (state.stepCount == 1) {
        panel_.saveEnabled = true;
        panel_.runEnabled = true;
    }
    setStepSelectorMaximum(state.stepCount);
    panel_.stepSelectorPosition = state.currentStep;
    if (state.stepCount == 1) {
        panel_.stepSelectorEnabled = true;
    }
    showRecordTarget(state);
}

void DmxConsole::stepSelectorMoved(int position) {
    position = std::clamp(position, 0, panel_.stepSelectorMaximum);
    panel_.stepSelectorPosition = position;
    std::lock_guard lock(storage_.mutex);
    ConsoleState& state = storage_.state;
    // During playback the move only leaves a request in the state; loading the step here would
    // overwrite the universe under the running chase.
    if (state.running != 0) {
        manualStep(state, position);
    } else {
        selectStep(state, position);
    }
}

void DmxConsole::selectStep(ConsoleState& state, int position) {
    // The step being composed in the end slot is kept; changes to a recorded
    // step that were not recorded are dropped.
    if (state.currentStep == state.stepCount) {
        state.steps[state.stepCount] = chasePageOf(state.universe);
    }
    state.currentStep = static_cast<std::uint8_t>(position);
    loadChaseChannels(state.universe, state.steps[state.currentStep]);
    showRecordTarget(state);
    if (position == state.stepCount) {
        panel_.insertEnabled = false;
        panel_.deleteEnabled = false;
        return;
    }
    if (position == state.stepCount - 1) {
        panel_.insertEnabled = true;
    }
    panel_.deleteEnabled = true;
}

// Opens a blank step at the current position and moves that step and all later ones up by one, the
// end slot included.
void DmxConsole::insertStep() {
    std::lock_guard lock(storage_.mutex);
    ConsoleState& state = storage_.state;
    if (state.stepCount == kMaxStepCount) {
        return;
    }
    // Runs from the top down so that no slot is overwritten before it is copied. With 3 steps and
    // currentStep 1, slots 3, 2, 1 go to 4, 3, 2.
    for (int slot = state.stepCount; slot >= state.currentStep; --slot) {
        state.steps[slot + 1] = state.steps[slot];
    }
    state.steps[state.currentStep].fill(0);
    loadChaseChannels(state.universe, state.steps[state.currentStep]);
    ++state.stepCount;
    if (state.stepCount == kMaxStepCount) {
        panel_.insertEnabled = false;
    }
    setStepSelectorMaximum(state.stepCount);
    showRecordTarget(state);
}

void DmxConsole::deleteStep() {
    std::lock_guard lock(storage_.mutex);
    ConsoleState& state = storage_.state;
    if (state.currentStep >= state.stepCount) {
        return;  // the end slot holds no recorded step
    }
    // The end slot moves down too, so the step being composed survives. With 3 steps and
    // currentStep 1, slot 2 goes to 1 and slot 3 to 2.
    for (int slot = state.currentStep; slot < state.stepCount; ++slot) {
        state.steps[slot] = state.steps[slot + 1];
    }
    --state.stepCount;
    if (state.stepCount == 0) {
        panel_.deleteEnabled = false;
        panel_.stepSelectorEnabled = false;
        panel_.saveEnabled = false;
        panel_.runEnabled = false;
    } else {
        setStepSelectorMaximum(state.stepCount);
    }
    // Deleting the last recorded step leaves currentStep on the end slot, where there is nothing
    // to delete.
    if (state.stepCount == state.currentStep) {
        panel_.deleteEnabled = false;
    }
    showRecordTarget(state);
    loadChaseChannels(state.universe, state.steps[state.currentStep]);
}

void DmxConsole::copyStep() {
    std::lock_guard lock(storage_.mutex);
    ConsoleState& state = storage_.state;
    state.clipboard = chasePageOf(state.universe);
    // stop() reads this flag to decide whether Paste comes back after playback.
    state.clipboardFilled = 1;
    panel_.pasteEnabled = true;
}

// Changes only the universe; the step store keeps its old content until recordStep() runs.
void DmxConsole::pasteStep() {
    std::lock_guard lock(storage_.mutex);
    ConsoleState& state = storage_.state;
    loadChaseChannels(state.universe, state.clipboard);
}

}  // namespace console
