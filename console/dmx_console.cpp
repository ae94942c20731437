/*
 * Backs the console's fader bank, whole-universe fills, Stand Alone switch and chase files. Values
 * live in the shared storage and change under its mutex. What the session or a file needs is
 * copied out first and handed over after the lock is released, so sending and disk access do not
 * hold up the tick. The panel and the bank offset belong to this object, and the panel is brought
 * into line with the storage whenever a chase is set up or opened.
 */
#include "console/dmx_console.h"

#include <algorithm>

#include "console/console_tick.h"
#include "console/time_text.h"

namespace console {

namespace {
constexpr std::uint8_t kCleanValue = 0;
constexpr std::uint8_t kAllValue = 255;
}  // namespace

// Clears only what is on its way to the output. The step count, the current step and the trackbars
// are left to setUp(), which has to follow before the panel matches the storage.
DmxConsole::DmxConsole(ConsoleStorage& storage, ConsoleSession& session)
    : storage_(storage), session_(session) {
    dmx::UniverseBuffer pages;
    {
        std::lock_guard lock(storage_.mutex);
        ConsoleState& state = storage_.state;
        state.universe.fill(0);
        state.outputPage.fill(0);
        fadeReset(state.fade);
        pages = state.universe;
    }
    session_.universeChanged(pages);
}

void DmxConsole::setUp() {
    std::lock_guard lock(storage_.mutex);
    ConsoleState& state = storage_.state;
    state.stepCount = 0;
    state.currentStep = 0;
    state.running = 0;
    // The fresh panel has to come before showTrackbars(), since its defaults would otherwise
    // overwrite the positions and texts of the speed and fade time that play.
    panel_ = ConsolePanel{};
    showTrackbars(state);
}

ConsoleReadout DmxConsole::readout() const {
    ConsoleReadout readout;
    std::lock_guard lock(storage_.mutex);
    const ConsoleState& state = storage_.state;
    const auto first = state.universe.begin() + bankOffset_;
    std::copy(first, first + kFaderCount, readout.bankValues.begin());
    readout.stepCount = state.stepCount;
    readout.currentStep = state.currentStep;
    return readout;
}

// `column` counts from 0 and must stay below kFaderCount: with the bank paged to 480, column 31 is
// index 511, the last DMX channel.
void DmxConsole::setFader(std::size_t column, std::uint8_t value) {
    const std::size_t index = static_cast<std::size_t>(bankOffset_) + column;
    {
        std::lock_guard lock(storage_.mutex);
        storage_.state.universe[index] = value;
    }
    session_.channelMoved(index, value);
}

// Moves only the window that readout() and setFader() look through; no channel changes. An offset
// of 500 becomes 480, so 32 channels remain from there.
void DmxConsole::pageBank(int offset) {
    bankOffset_ = std::clamp(offset, 0, kMaxBankOffset);
}

void DmxConsole::fillUniverse(std::uint8_t value) {
    dmx::UniverseBuffer pages;
    {
        std::lock_guard lock(storage_.mutex);
        ConsoleState& state = storage_.state;
        std::fill_n(state.universe.begin(), dmx::kChannelCount, value);
        pages = state.universe;
    }
    session_.universeChanged(pages);
}

void DmxConsole::clean() {
    fillUniverse(kCleanValue);
}

void DmxConsole::all() {
    fillUniverse(kAllValue);
}

void DmxConsole::toggleStandAlone() {
    panel_.standAlone = !panel_.standAlone;
    session_.standAloneChanged(panel_.standAlone);
}

// Only the first stepCount slots are written, so pages left in the store beyond the chase do not
// reach the file. The copy is a consistent snapshot even if the tick runs during the write.
ChaseFileStatus DmxConsole::save(const std::filesystem::path& path) const {
    ChaseFileContent content;
    {
        std::lock_guard lock(storage_.mutex);
        const ConsoleState& state = storage_.state;
        content.chaseSpeed = state.chaseSpeed;
        content.fadeTime = state.fadeTime;
        content.steps.assign(state.steps.begin(), state.steps.begin() + state.stepCount);
    }
    return writeChaseFile(path, content);
}

// Reading the file and asking the question both come before the lock and before the first change.
// The tick therefore keeps running while the user decides, and either early return leaves the
// console as it was.
ChaseFileStatus DmxConsole::open(const std::filesystem::path& path,
                                 const ForeignFileQuestion& openAnyway) {
    ChaseFileContent content;
    const ChaseFileStatus status = readChaseFile(path, content);
    if (!status.ok()) {
        return status;
    }
    if (!content.typeRecognised && !openAnyway()) {
        return {ChaseFileFault::Declined};
    }
    const auto stepCount = static_cast<std::uint8_t>(content.steps.size());
    {
        std::lock_guard lock(storage_.mutex);
        ConsoleState& state = storage_.state;
        state.stepCount = stepCount;
        // A value beyond its trackbar's range is taken as the nearest end, so
        // that the trackbar, its label and the playback agree.
        state.chaseSpeed = std::min<std::uint16_t>(content.chaseSpeed, kMaxChaseSpeed);
        state.fadeTime = std::min<std::uint16_t>(content.fadeTime, kMaxFadeTime);
        // The file's chase replaces the whole chase: no slot of the one before
        // is left past its steps, and an empty file leaves an empty step.
        const auto end = std::copy(content.steps.begin(), content.steps.end(), state.steps.begin());
        std::fill(end, state.steps.end(), ChasePage{});
        state.currentStep = 0;
        loadChaseChannels(state.universe, state.steps[0]);
        showTrackbars(state);
        showRecordTarget(state);
    }
    // The maximum is the step count itself, not one less, because the position after the last step
    // is the end slot for recording: three steps give positions 0 to 3.
    setStepSelectorMaximum(stepCount);
    panel_.stepSelectorEnabled = true;
    panel_.saveEnabled = true;
    panel_.deleteEnabled = true;
    panel_.insertEnabled = true;
    panel_.runEnabled = true;
    return status;
}

// Takes the state by reference because its callers already hold the storage's mutex, and locking
// here again would deadlock.
void DmxConsole::showTrackbars(const ConsoleState& state) {
    panel_.speedPosition = state.chaseSpeed;
    panel_.speedText = stepTimeText(state.chaseSpeed);
    panel_.fadeTimePosition = state.fadeTime;
    panel_.fadeTimeText = timeText(state.fadeTime);
}

// "Add" records a new step at the end slot; over a recorded step it
// overwrites it, and the caption says so.
void DmxConsole::showRecordTarget(const ConsoleState& state) {
    // With three steps, steps 0 to 2 are overwritten and 3 is the end slot; with none, step 0
    // already records anew.
    panel_.addOverwrites = state.currentStep < state.stepCount;
}

void DmxConsole::setStepSelectorMaximum(int maximum) {
    // As the control does: a position beyond the new range comes back into it.
    panel_.stepSelectorMaximum = maximum;
    panel_.stepSelectorPosition = std::clamp(panel_.stepSelectorPosition, 0, maximum);
}

}  // namespace console
