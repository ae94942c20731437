#include "console/console_tick.h"

#include "parlec/parlec.h"

namespace console {

namespace {

constexpr std::int32_t kOutputPageNumber = 0;

// A step lasts reload + 1 ticks.
std::uint16_t stepReload(std::uint16_t chaseSpeed) {
    return static_cast<std::uint16_t>(stepTicks(chaseSpeed) - 1);
}

std::uint8_t stepAfter(const ConsoleState& state) {
    const int next = state.currentStep + 1;
    return static_cast<std::uint8_t>(next < state.stepCount ? next : 0);
}

void moveToStep(ConsoleState& state, std::uint8_t step) {
    state.currentStep = step;
    loadChaseChannels(state.universe, state.steps[step]);
    state.recompute = 1;
}

// Returns whether the chase moved to another step.
bool advanceChase(ConsoleState& state) {
    // Without a step change, a fade rebuilt at the Fade Time trackbar's
    // request starts from slot 0.
    std::uint8_t previous = 0;
    bool moved = false;
    if (state.jump == 0) {
        const std::uint16_t reload = stepReload(state.chaseSpeed);
        if (state.stepCountdown == 0) {
            state.stepCountdown = reload;
            previous = state.currentStep;
            moveToStep(state, stepAfter(state));
            moved = true;
        } else {
            --state.stepCountdown;
            // A lower speed shortens the step in progress at once.
            if (state.stepCountdown > reload) {
                state.stepCountdown = reload;
            }
        }
    } else if (state.currentStep != state.requestedStep) {
        previous = state.currentStep;
        moveToStep(state, state.requestedStep);
        moved = true;
    }
    if (state.recompute != 0) {
        fadeRecompute(state.fade, state.steps[previous], state.steps[state.currentStep],
                      state.fadeTime);
        state.recompute = 0;
    }
    return moved;
}

}  // namespace

TickOutcome runConsoleTick(ConsoleStorage& storage, ParlecInterface* interface) {
    ChasePage sent;
    TickOutcome outcome;
    {
        std::lock_guard lock(storage.mutex);
        ConsoleState& state = storage.state;
        outcome.moved = state.running != 0 && advanceChase(state);
        fadeOutput(state.fade, state.outputPage, chaseChannelsOf(state.universe));
        sent = state.outputPage;
    }
    // Sent from a copy, with the storage free again: an interface that is
    // slow to answer never holds up the dialog's handlers.
    outcome.sent = ParlecInterfaceTransmitStartWithPageValue(interface, kOutputPageNumber,
                                                             sent.data()) == PARLEC_TRANSFER_DONE;
    return outcome;
}

}  // namespace console
