#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/console_ids.h"
#include "console/console_storage.h"
#include "dmx/interface_ids.h"
#include "firmware/firmware_upgrade_ids.h"
#include "setup/setup_dialog.h"
#include "setup/setup_ids.h"
#include "sim/virtual_dmx_interface.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_ticks.h"
#include "tests/support/widget_lookup.h"
#include "ui/fixed_layout_dialog.h"

namespace console_testing {
class SteppedClock;
}

// The tools when the interface fails or goes away under them: what the
// technician keeps, and what the interface and the line see.
namespace fault_testing {

using namespace std::chrono_literals;

// Long enough for a sanitizer build on a busy machine: reaching it means the
// program hangs.
inline constexpr auto kHangLimit = 30s;

enum class Fault {
    Unplugged,     // the interface leaves the bus; the library keeps its dead handle
    TransfersFail  // the interface stays, but refuses every feature-report transfer
};

const char* nameOf(Fault fault);

// Each test starts with a KP-30 interface open in the library and console
// storage of its own, as at program start.
class FaultTest : public testing_support::BusTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void inflict(Fault fault);
    // As at the start of the test again: a new interface alone on the bus,
    // open in the library.
    void replugFreshInterface(std::int32_t productId = dmx::kKp30ProductId);
    // For a test that runs the whole program, which opens the interface itself.
    void closeInterfaceForTheProgram();

    // Start-flagged pages the interface was handed, taken or not: each is one
    // console tick.
    int ticksSeen() const { return ticks_; }

    // The interface's records from `first` on, all refused.
    ::testing::AssertionResult everyTransferRefusedFrom(std::size_t first) const;
    std::size_t recordCount() const { return device_->reports().size(); }

    std::shared_ptr<sim::VirtualDmxInterface> device_;
    // The window ticks of the viewer, setup and firmware upgrade dialogs the
    // test opens: they tick when the test fires them.
    testing_support::TestTicks windowTicks_;
    // What the application would hand each console it opens.
    console::ConsoleStorage consoleStorage_;

private:
    void countTicks();

    std::atomic<int> ticks_{0};
};

// A ModalDriver step that runs `work` on the window from the window's own
// event loop, once the driver has returned, so that the driver is free to
// answer the windows `work` opens; then closes the window, also when an
// assertion in `work` gave up.
testing_support::ModalDriver::Step thenClose(std::function<void(QWidget*)> work);

using testing_support::click;
using testing_support::control;
using testing_support::textOf;

// The console's controls.
inline constexpr int kCopy = console::kCopy;
inline constexpr int kBank = console::kFaderBank;
inline constexpr int kAdd = console::kAdd;
inline constexpr int kRun = console::kRun;
inline constexpr int kFadeTime = console::kFadeTime;
inline constexpr int kSpeed = console::kSpeed;
inline constexpr int kOpen = console::kOpen;
inline constexpr int kSave = console::kSave;
inline constexpr int kStepSelector = console::kStepSelector;
inline constexpr int kTotalSteps = console::kTotalSteps;
inline constexpr int kStepNumber = console::kStepNumber;
inline constexpr int kSpeedText = console::kSpeedText;
inline constexpr int kFadeTimeText = console::kFadeTimeText;
inline constexpr int kFirstFader = console::faderId(0);
inline constexpr int kFirstValueBox = console::valueBoxId(0);

// The firmware upgrade's controls, and ticks enough for any file the tests send.
inline constexpr int kUpgrade = firmware::kUpgrade;
inline constexpr int kFirmwarePath = firmware::kFilePath;
inline constexpr int kProgress = firmware::kProgress;
inline constexpr int kFirmwareTickLimit = 1000;

// The setup dialogs' controls (Setup, the address edit and bar have the same ids
// in every setup dialog), and their run's waiting ticks and frame count.
inline constexpr int kSetup = setup::manual_ids::kSetup;
inline constexpr int kAddressEdit = setup::manual_ids::kAddress;
inline constexpr int kAddressBar = setup::manual_ids::kAddressBar;
inline constexpr int kFixtureBar = setup::manual_ids::kFixtureBar;
inline constexpr int kWaitingTicks = 200;
inline constexpr int kSetupFrames = 255;

// The stand-by command, as the interface receives it when a tool lets go.
inline constexpr const char* kStandBy = "01 55 00 00 00 00 00 56";

// The first 32 channels at `value` on the console's faders, the bank at
// offset 0.
void setBankFaders(const QWidget& console, int value);
// Records a step of each value at the end of the chase.
void recordSteps(const QWidget& console, const std::vector<int>& values);
// Hands the console's Save and Open this file instead of a file dialog.
void chooseChaseFile(QWidget* console, const std::filesystem::path& file);
// Lets the console's deadlines pass one at a time until its step-number label
// has shown each text in turn; false when it has not after far more deadlines
// than a chase of a few steps needs to come round.
bool stepNumberRunsThrough(console_testing::SteppedClock& clock, const QWidget& console,
                           const std::vector<QString>& texts);

// A chase file as a technician's disk holds it: the file type, the step count,
// chase speed and fade time, then each step's 142 channels; each step here
// has its first 32 channels at the value given and the rest 0.
sim::Bytes chaseFile(std::uint16_t chaseSpeed, std::uint16_t fadeTime,
                     const std::vector<std::uint8_t>& stepValues);

sim::Bytes fileBytes(const std::filesystem::path& path);

// The first `count` slots of the last frame on the line; empty when none.
sim::Bytes lastFrameHead(const sim::VirtualDmxInterface& device, std::size_t count);

}  // namespace fault_testing
