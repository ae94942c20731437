/*
 * Puts a simulated interface on the test bus, makes it fail on request and reads back what it
 * recorded, and also drives the console's controls and builds the chase bytes a save should give.
 * Setting up and replugging share one path, which leaves a single open interface and a tick count
 * of zero. An observer on the device adds to that count, so it is taken off before a device is
 * replaced or the fixture goes. The free functions keep no state and work on the windows, clock or
 * device handed to them.
 */
#include "tests/faults/fault_fixture.h"

#include <QCoreApplication>
#include <QSlider>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <span>
#include <utility>

#include "console/console_dialog.h"
#include "dmx/interface_ids.h"
#include "tests/console/console_fixture.h"

namespace fault_testing {

namespace {

constexpr char kChaseFileType[] = "Lighting Chase File 1.1";
// The 23 characters of the type are padded with zeros to this size.
constexpr std::size_t kFileTypeSize = 31;
constexpr std::size_t kStepSize = 142;
constexpr std::size_t kBankFaders = 32;
constexpr int kIdsPerColumn = 3;
// Far more deadlines than a chase of a few steps needs to come round.
constexpr int kDeadlineLimit = 1000;

// Low byte first: 300, or 0x012C, is stored as 2C 01.
void putWord(sim::Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

const char* nameOf(Fault fault) {
    return fault == Fault::Unplugged ? "unplugged" : "transfers fail";
}

void FaultTest::SetUp() {
    BusTest::SetUp();
    replugFreshInterface();
}

void FaultTest::TearDown() {
    // The observer holds a pointer to this fixture, and the device is shared, so it could outlast
    // the fixture.
    device_->setReportObserver(nullptr);
    BusTest::TearDown();
}

void FaultTest::replugFreshInterface(std::int32_t productId) {
    // Null only on the first call, from SetUp.
    if (device_ != nullptr) {
        device_->setReportObserver(nullptr);
    }
    interface_.close();
    bus().reset();
    ticks_ = 0;
    device_ = plugInterface(static_cast<std::uint16_t>(productId));
    openInterface(device_);
    countTicks();
}

void FaultTest::closeInterfaceForTheProgram() {
    // Closed before the records are cleared, because closing sends a stand-by that would otherwise
    // stay as the first record.
    interface_.close();
    device_->clearRecords();
    device_->clearFrames();
}

void FaultTest::countTicks() {
    device_->setReportObserver([this](std::span<const std::uint8_t> report) {
        if (testing_support::isStartedPage(report)) {
            ++ticks_;
        }
    });
}

void FaultTest::inflict(Fault fault) {
    switch (fault) {
        case Fault::Unplugged:
            // The fixture's own shared pointer keeps the device alive off the bus, so its records
            // can still be read.
            bus().unplug(device_);
            break;
        case Fault::TransfersFail:
            device_->setTransfersFail(true);
            break;
    }
}

::testing::AssertionResult FaultTest::everyTransferRefusedFrom(std::size_t first) const {
    const std::vector<sim::ReportRecord> records = device_->reports();
    // Succeeds when there is no record from `first` on; a caller that needs at least one must
    // check recordCount() as well.
    for (std::size_t i = first; i < records.size(); ++i) {
        if (records[i].status != sim::ReportStatus::Failed) {
            return ::testing::AssertionFailure()
                   << "transfer " << i << " was taken: " << testing_support::hex(records[i].bytes);
        }
    }
    return ::testing::AssertionSuccess() << records.size() - first << " refused";
}

testing_support::ModalDriver::Step thenClose(std::function<void(QWidget*)> work) {
    return [work = std::move(work)](QWidget* window) {
        // The window is the timer's context, so the call is dropped if the window is destroyed
        // first. The work is copied into the timer's lambda and doesn't depend on the step living
        // on.
        QTimer::singleShot(0, window, [work, window] {
            work(window);
            testing_support::closeDialog(window);
        });
    };
}

void setBankFaders(const QWidget& console, int value) {
    for (std::size_t k = 0; k < kBankFaders; ++k) {
        // Fader ids lie three apart: the last one, k = 31, is kFirstFader + 93.
        control<QSlider>(console, kFirstFader + kIdsPerColumn * static_cast<int>(k))
            ->setValue(value);
    }
}

void recordSteps(const QWidget& console, const std::vector<int>& values) {
    for (const int value : values) {
        setBankFaders(console, value);
        click(console, kAdd);
    }
}

void chooseChaseFile(QWidget* console, const std::filesystem::path& file) {
    static_cast<console::ConsoleDialog*>(console)->setFileChooser(
        [file](QWidget*, QFileDialog::AcceptMode) {
            return QString::fromStdString(file.string());
        });
}

bool stepNumberRunsThrough(console_testing::SteppedClock& clock, const QWidget& console,
                           const std::vector<QString>& texts) {
    std::size_t shown = 0;
    for (int deadline = 0; deadline < kDeadlineLimit && shown < texts.size(); ++deadline) {
        // The order matters: the deadline passes, the tick finishes its work, its posted events
        // reach the dialog, and only then is the label read.
        clock.pass();
        if (!clock.waitUntilIdle()) {
            return false;
        }
        // What the tick posted to the dialog.
        QCoreApplication::processEvents();
        // Other texts in between are passed over, and at most one text is matched per deadline.
        // The same text twice in a row would be met by a label that simply stays as it is.
        if (textOf(console, kStepNumber) == texts[shown]) {
            ++shown;
        }
    }
    return shown == texts.size();
}

sim::Bytes chaseFile(std::uint16_t chaseSpeed, std::uint16_t fadeTime,
                     const std::vector<std::uint8_t>& stepValues) {
    // The -1 leaves out the terminating zero of the literal. The header comes to 31 + 1 + 2 + 2 =
    // 36 bytes, so a file with the two steps {10, 200} has 36 + 2 * 142 = 320.
    sim::Bytes bytes(std::begin(kChaseFileType), std::end(kChaseFileType) - 1);
    bytes.resize(kFileTypeSize, 0);
    // The count is a single byte, so at most 255 steps can be described.
    bytes.push_back(static_cast<std::uint8_t>(stepValues.size()));
    putWord(bytes, chaseSpeed);
    putWord(bytes, fadeTime);
    for (const std::uint8_t value : stepValues) {
        bytes.insert(bytes.end(), kBankFaders, value);
        bytes.insert(bytes.end(), kStepSize - kBankFaders, 0);
    }
    return bytes;
}

sim::Bytes fileBytes(const std::filesystem::path& path) {
    // A file that can't be opened reads as empty, so a chase that was never saved shows up as a
    // mismatch.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

sim::Bytes lastFrameHead(const sim::VirtualDmxInterface& device, std::size_t count) {
    const std::optional<sim::FrameRecord> frame = device.lastFrame();
    if (!frame.has_value()) {
        return {};
    }
    // A frame shorter than `count` is returned whole.
    return sim::Bytes(
        frame->dmxSlots.begin(),
        frame->dmxSlots.begin() + static_cast<long>(std::min(count, frame->dmxSlots.size())));
}

}  // namespace fault_testing
