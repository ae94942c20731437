// ostrum-upgrade and the Fixture Firmware Upgrade dialog hand the same transfer
// engine its file and speed; what differs is how each front end gets them. So
// this pins those two: a --speed number gives the pacing of the slider
// position that shows that number, and the flasher reads a file into the
// blocks the dialog reads from it. Both show as the same frames on the line.
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <sstream>

#include "dmx/interface_ids.h"
#include "firmware/firmware_upgrade_dialog.h"
#include "firmware/firmware_upgrade_ids.h"
#include "flasher/flasher.h"
#include "tests/firmware/firmware_files.h"
#include "tests/flasher/counting_pacer.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_ticks.h"
#include "tests/support/widget_lookup.h"

namespace {

using firmware_test::block;
using firmware_test::firmwareFile;
using firmware_test::patternedData;
using testing_support::control;
using testing_support::ModalDriver;

struct SpeedCase {
    int sliderPosition;
    int shownSpeed;
};

class SpeedAndFileAsDialogTest : public testing_support::BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        device_ = plugInterface(dmx::kKp30ProductId);
    }

    // The dialog's session on an interface of its own, closed after the
    // dialog is gone.
    std::vector<sim::FrameRecord> framesFromTheDialog(const std::string& file, int sliderPosition) {
        openInterface(device_);
        const std::vector<sim::FrameRecord> frames = framesFromTheOpenDialog(file, sliderPosition);
        interface_.close();
        return frames;
    }

    std::vector<sim::FrameRecord> framesFromTheOpenDialog(const std::string& file,
                                                          int sliderPosition) {
        testing_support::TestTicks ticks;
        firmware::FirmwareUpgradeDialog dialog(interface_, nullptr, ticks.maker());
        dialog.setUpdatesEnabled(false);
        dialog.show();
        control<QSlider>(dialog, firmware::kSpeedSlider)->setValue(sliderPosition);
        control<QLineEdit>(dialog, firmware::kFilePath)->setText(QString::fromStdString(file));
        device_->clearFrames();
        QTest::mouseClick(control<QPushButton>(dialog, firmware::kUpgrade), Qt::LeftButton);
        bool finished = false;
        ModalDriver driver;
        driver.then([&](QWidget* message) {
            finished = true;
            testing_support::clickOk(message);
        });
        while (!finished) {
            ticks.fire();
        }
        std::vector<sim::FrameRecord> frames = device_->frames();
        dialog.close();
        return frames;
    }

    std::vector<sim::FrameRecord> framesFromTheFlasher(const std::string& file, int shownSpeed) {
        device_->clearFrames();
        flasher::Options options;
        options.file = file;
        options.speed = shownSpeed;
        std::ostringstream out;
        std::ostringstream err;
        flasher_testing::CountingPacer pacer;
        const std::atomic<int> noSignal{0};
        EXPECT_EQ(flasher::runUpgrade(options, pacer, noSignal, {out, err, false}),
                  flasher::kExitFinished);
        return device_->frames();
    }

    std::shared_ptr<sim::VirtualDmxInterface> device_;
    testing_support::TemporaryFolder folder_;
};

TEST_F(SpeedAndFileAsDialogTest, EachSpeedNumberPacesAsItsSliderPositionOnTheSameBlocks) {
    const std::string file = folder_.write(
        "f.mqv",
        firmwareFile({block(0x01, 0x02, 512, patternedData(1300)),
                      block(0x05, 0x06, 64, patternedData(100, 7)), block(0x07, 0x08, 16, {})}));
    // The slider's left end shows 100, its right end 1.
    for (const SpeedCase speed : {SpeedCase{1, 100}, SpeedCase{60, 41}, SpeedCase{100, 1}}) {
        SCOPED_TRACE(speed.shownSpeed);
        const auto fromDialog = framesFromTheDialog(file, speed.sliderPosition);
        const auto fromFlasher = framesFromTheFlasher(file, speed.shownSpeed);
        ASSERT_EQ(fromFlasher.size(), fromDialog.size());
        for (std::size_t i = 0; i < fromDialog.size(); ++i) {
            ASSERT_EQ(fromFlasher[i].startCode, fromDialog[i].startCode) << "frame " << i;
            ASSERT_EQ(fromFlasher[i].dmxSlots, fromDialog[i].dmxSlots) << "frame " << i;
        }
    }
}

}  // namespace
