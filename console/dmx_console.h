#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "console/chase_file.h"
#include "console/console_session.h"
#include "console/console_storage.h"

namespace console {

inline constexpr std::size_t kFaderCount = 32;
inline constexpr int kMaxBankOffset = 480;
inline constexpr int kMaxChaseSpeed = 5999;
inline constexpr int kMaxFadeTime = 6000;

// What the console's controls beside the fader bank show, as the handlers
// leave it. Enabled states follow the history of the handlers, not the
// console's data alone (Stop enables "Delete" whatever the step count), so
// they are kept rather than derived.
struct ConsolePanel {
    bool faderBankEnabled = true;  // the 32 faders and the bank scroll bar
    bool standAloneEnabled = true;
    bool standAlone = false;  // the button reads "DMX Out"
    bool cleanEnabled = true;
    bool allEnabled = true;
    bool addEnabled = true;
    bool addOverwrites = false;  // the button reads "Overwrite": it records over a step
    bool deleteEnabled = false;
    bool insertEnabled = false;
    bool copyEnabled = true;
    bool pasteEnabled = false;
    bool runEnabled = false;
    bool playing = false;  // the Run button reads "Stop"
    bool openEnabled = true;
    bool saveEnabled = false;
    bool stepSelectorEnabled = false;
    int stepSelectorMaximum = 0;  // the range is 0..maximum
    int stepSelectorPosition = 0;
    bool speedEnabled = true;  // the Fade Time trackbar is never disabled
    int speedPosition = 0;
    int fadeTimePosition = 0;
    std::string speedText = "0'0.1\"";
    std::string fadeTimeText = "0'0.0\"";

    bool operator==(const ConsolePanel&) const = default;
};

// What the fader bank and the step labels show, read from the storage.
struct ConsoleReadout {
    std::array<std::uint8_t, kFaderCount> bankValues{};  // channels offset+1 .. offset+32
    int stepCount = 0;
    int currentStep = 0;

    bool operator==(const ConsoleReadout&) const = default;
};

// The logic behind the console dialog, one per opening of the console: the
// fader bank over the universe, the step store's editing, Run / Stop and the
// trackbars, Stand Alone, and chase files. Every method runs on the dialog's
// thread and holds the storage's mutex for its whole change; what it changes
// reaches the interface through the session, outside the mutex, where the
// tick does not need to wait for it.
class DmxConsole {
public:
    // Construction of the console on the storage that outlives it: a zero
    // universe and output page, the fade reset, and four zero pages sent.
    DmxConsole(ConsoleStorage& storage, ConsoleSession& session);
    DmxConsole(const DmxConsole&) = delete;
    DmxConsole& operator=(const DmxConsole&) = delete;

    // Set-up: no steps, the current step 0, nothing playing. The step store,
    // the clipboard, the chase speed and the fade time stay as the last
    // console left them, and the trackbars show the speed and fade time that
    // play.
    void setUp();

    const ConsolePanel& panel() const { return panel_; }
    ConsoleReadout readout() const;
    int bankOffset() const { return bankOffset_; }

    // The fader bank (dmx_console.cpp).
    void setFader(std::size_t column, std::uint8_t value);
    void pageBank(int offset);
    void clean();
    void all();
    void toggleStandAlone();

    // Chase step editing (chase_editing.cpp).
    void recordStep();
    // The step selector moved: selects a step while idle, takes over the
    // chase's stepping while it plays.
    void stepSelectorMoved(int position);
    void insertStep();
    void deleteStep();
    void copyStep();
    void pasteStep();

    // Playback (chase_playback.cpp).
    void runOrStop();
    void setChaseSpeed(int position);
    void setFadeTime(int position);

    // Chase files (dmx_console.cpp). A failed Open changes nothing. A file
    // whose type does not read as a chase file's is opened only when
    // `openAnyway` says yes; when it says no, Open changes nothing and says
    // ChaseFileFault::Declined.
    using ForeignFileQuestion = std::function<bool()>;
    ChaseFileStatus save(const std::filesystem::path& path) const;
    ChaseFileStatus open(
        const std::filesystem::path& path,
        const ForeignFileQuestion& openAnyway = [] { return true; });

private:
    void fillUniverse(std::uint8_t value);
    void setStepSelectorMaximum(int maximum);
    void showRecordTarget(const ConsoleState& state);
    void showTrackbars(const ConsoleState& state);
    void selectStep(ConsoleState& state, int position);
    void manualStep(ConsoleState& state, int position);
    void run(ConsoleState& state);
    void stop(ConsoleState& state);

    ConsoleStorage& storage_;
    ConsoleSession& session_;
    ConsolePanel panel_;
    int bankOffset_ = 0;
};

}  // namespace console
