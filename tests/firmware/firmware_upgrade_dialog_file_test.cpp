// What the firmware upgrade dialog makes of the file it is given: it reads it
// on a thread of its own, so that the window answers however long a read
// takes and closing it stops the read, and it sends only the blocks the
// transfer starts.
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "dmx/file_reader.h"
#include "tests/firmware/firmware_dialog_fixture.h"

namespace {

using firmware_test::block;
using firmware_test::firmwareFile;
using firmware_test::patternedData;
using firmware_test::slotsOnLine;
using firmware_test::summaries;
using testing_support::clickOk;
using testing_support::ModalDriver;
using FirmwareUpgradeDialogTest = firmware_test::FirmwareDialogTest;
using Summaries = std::vector<std::string>;

const char* const kStandBy = "01 55 00 00 00 00 00 56";
constexpr int kTickLimit = 100000;

// The next block is started only while data is left: an empty first block
// and one between blocks with data are sent, an empty block after the last
// data never is, and the finish follows the last data block's end frame.
TEST_F(FirmwareUpgradeDialogTest, EmptyBlocksAreSentOnlyBeforeTheLastData) {
    const QString path = file(
        "spot.mqv", firmwareFile({block(0x01, 0x01, 512, {}), block(0x02, 0x02, 512, patternedData(10)),
                                  block(0x03, 0x03, 512, {}), block(0x04, 0x04, 512, patternedData(3)),
                                  block(0x05, 0x05, 512, {})}));
    forgetTheLine();
    ASSERT_EQ(upgrade(path), std::nullopt);
    ModalDriver driver;
    driver.then(clickOk);
    for (int ticks = 0; ticks < kTickLimit && driver.seen().empty(); ++ticks) {
        tick(1);
    }
    ASSERT_EQ(driver.seen().size(), 1U);
    EXPECT_EQ(driver.seen()[0].text, "    Firmware upgrade finish!");
    EXPECT_EQ(summaries(slotsOnLine(*device_)),
              (Summaries{"data 01.01 @0 n0 x83", "end 01.01 L0 x2", "data 02.02 @0 n10 x83",
                         "end 02.02 L10 x2", "data 03.03 @0 n0 x83", "end 03.03 L0 x2",
                         "data 04.04 @0 n3 x83", "end 04.04 L3 x2", "idle x0"}));
}

// A large file is read with the window going on between its chunks, and
// closing the dialog (by hand, or on a signal) stops the read: nothing of the
// file is sent.
TEST_F(FirmwareUpgradeDialogTest, TheWindowGoesOnDuringTheReadOfALargeFileAndClosingStopsIt) {
    const QString path =
        file("large.mqv", firmwareFile({block(0x01, 0x01, 512, patternedData(8 * 1024 * 1024))}));
    pathEdit()->setText(path);
    forgetTheLine();
    bool wentOnDuringTheRead = false;
    QTimer::singleShot(0, dialog_.get(), [&] {
        wentOnDuringTheRead = !control<QPushButton>(1001)->isEnabled();
        dialog_->close();
    });
    ModalDriver driver;
    QTest::mouseClick(control<QPushButton>(1001), Qt::LeftButton);
    EXPECT_TRUE(wentOnDuringTheRead);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_TRUE(driver.seen().empty());
    EXPECT_FALSE(progressBar()->isVisible());
    for (const std::string& report : testing_support::hexEach(device_->sentReports())) {
        EXPECT_EQ(report, kStandBy) << "nothing of the file reached the interface";
    }
}

// A reader on a file system that takes its time: each read waits until the
// test lets it go. It gives up after a bound only so that a window that
// waits for it cannot hang the test run for good; then it says so.
class BlockingReader {
public:
    dmx::FileReader reader() {
        return [this](const std::filesystem::path& path, std::size_t limit,
                      dmx::ChunkConsumer* consumer) {
            {
                std::unique_lock lock(mutex_);
                ++reads_;
                changed_.notify_all();
                if (!changed_.wait_for(lock, kBound, [this] { return released_; })) {
                    gaveUp_ = true;
                }
            }
            return dmx::readRegularFile(path, limit, consumer);
        };
    }
    // Waits (on the window's thread) until a read has begun.
    bool waitForRead() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kBound, [this] { return reads_ > 0; });
    }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    int reads() const {
        const std::lock_guard lock(mutex_);
        return reads_;
    }
    bool gaveUp() const {
        const std::lock_guard lock(mutex_);
        return gaveUp_;
    }

private:
    static constexpr std::chrono::seconds kBound{20};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int reads_ = 0;
    bool released_ = false;
    bool gaveUp_ = false;
};

// While a read of the file does not return, the window answers: its events
// run, the transfer timer goes on with the idle frame, and Open and Upgrade
// wait. Closing it then ends the wait at once, and nothing of the file is
// sent; a read that returns starts the transfer as ever.
TEST_F(FirmwareUpgradeDialogTest, TheWindowAnswersWhileAReadDoesNotReturn) {
    struct Case {
        const char* name;
        bool closeDuringTheRead;
    };
    for (const Case c : {Case{"closed during the read", true}, Case{"the read returns", false}}) {
        SCOPED_TRACE(c.name);
        if (!dialog_) {
            openDialog();
        }
        BlockingReader slow;
        dialog_->setFileReader(slow.reader());
        pathEdit()->setText(
            file("slow.mqv", firmwareFile({block(0x01, 0x01, 512, patternedData(1000))})));
        forgetTheLine();
        bool answered = false;
        QTimer::singleShot(0, dialog_.get(), [&] {
            ASSERT_TRUE(slow.waitForRead());
            answered = true;
            EXPECT_FALSE(control<QPushButton>(firmware::kUpgrade)->isEnabled());
            EXPECT_FALSE(control<QPushButton>(firmware::kOpen)->isEnabled());
            tick(3);
            if (c.closeDuringTheRead) {
                dialog_->close();
            } else {
                slow.release();
            }
        });
        ModalDriver driver;
        QTest::mouseClick(control<QPushButton>(firmware::kUpgrade), Qt::LeftButton);
        EXPECT_TRUE(answered) << "the window's events waited for the read";
        EXPECT_FALSE(slow.gaveUp()) << "the window's thread was held by the read";
        EXPECT_TRUE(driver.seen().empty());
        if (c.closeDuringTheRead) {
            EXPECT_FALSE(dialog_->isVisible());
            slow.release();
            dialog_.reset();  // waits for the read in flight
            EXPECT_EQ(slow.reads(), 1);
            std::vector<std::string> expected(3, "01 BA 00 00 00 00 00 BB");
            expected.emplace_back(kStandBy);
            EXPECT_EQ(testing_support::hexEach(device_->sentReports()), expected)
                << "three idle starts, the stand-by, and nothing of the file";
        } else {
            EXPECT_TRUE(progressBar()->isVisible());
            EXPECT_EQ(progressText(), "512/1000");
            EXPECT_TRUE(control<QPushButton>(firmware::kUpgrade)->isEnabled());
            tick(85);
            EXPECT_EQ(summaries(slotsOnLine(*device_)), (Summaries{"data 01.01 @0 n512 x83"}));
        }
    }
}

}  // namespace
