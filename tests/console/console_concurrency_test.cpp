// The real tick thread against the dialog's thread: editing, Run and Stop,
// manual steps, the trackbars, closing the dialog while the tick runs on, and
// destroying it, which stops the tick. Its worth shows most under ThreadSanitizer; in every build
// it checks that the moves reach the line and that only console frames go out.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <span>

#include "console/console_dialog.h"
#include "console/console_ids.h"
#include "tests/console/console_fixture.h"
#include "tests/support/widget_lookup.h"

namespace {

using namespace std::chrono_literals;
using console_testing::ConsoleTest;
using testing_support::control;

constexpr int kRecordLimit = 1000;
constexpr int kRounds = 12;
constexpr int kMovesPerRound = 4;

class ConsoleConcurrencyTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        device_->setRecordLimit(kRecordLimit);
        device_->setFrameRecordLimit(kRecordLimit);
        device_->setReportObserver([this](std::span<const std::uint8_t> report) {
            if (testing_support::isStartedPage(report)) {
                ++ticks_;
            }
        });
    }
    void TearDown() override {
        device_->setReportObserver(nullptr);
        ConsoleTest::TearDown();
    }

    // Lets the tick thread run `count` more ticks while the dialog's thread
    // keeps handling what the tick hands it.
    void letTicksPass(int count) {
        const int target = ticks_ + count;
        QDeadlineTimer deadline(10s);
        while (ticks_ < target) {
            ASSERT_FALSE(deadline.hasExpired()) << "the tick stopped";
            QCoreApplication::processEvents();
            QThread::yieldCurrentThread();
        }
    }

    void expectOnTheLine(std::size_t slot, int level) const {
        const std::optional<sim::FrameRecord> last = device_->lastFrame();
        ASSERT_TRUE(last.has_value());
        EXPECT_EQ(last->dmxSlots.at(slot), level) << "slot " << slot;
    }

    std::atomic<int> ticks_{0};
    console_testing::TickTimerWatch tick_;
};

TEST_F(ConsoleConcurrencyTest, TheTickThreadRunsWhileTheDialogEditsPlaysAndCloses) {
    auto dialog = std::make_unique<console::ConsoleDialog>(interface_, storage_);
    // The real timer and tick, at a quicker pace for more meetings.
    dialog->setTickTimerStarter(console_testing::watchedTickTimer(tick_, 1ms));
    dialog->show();
    ASSERT_TRUE(tick_.started);
    auto* add = control<QPushButton>(*dialog, console::kAdd);
    auto* run = control<QPushButton>(*dialog, console::kRun);
    auto* copy = control<QPushButton>(*dialog, console::kCopy);
    auto* paste = control<QPushButton>(*dialog, console::kPaste);
    auto* insert = control<QPushButton>(*dialog, console::kInsert);
    auto* selector = control<QScrollBar>(*dialog, console::kStepSelector);
    auto* speed = control<QSlider>(*dialog, console::kSpeed);
    auto* fadeTime = control<QSlider>(*dialog, console::kFadeTime);
    auto* firstFader = control<QSlider>(*dialog, console::faderId(0));
    auto* bank = control<QScrollBar>(*dialog, console::kFaderBank);

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Ticks in between, so that a tick meets each move alone.
        for (int move = 0; move < kMovesPerRound; ++move) {
            firstFader->setValue(round * 20 + move);
            letTicksPass(1);
        }
        // A whole tick after the last move carries it to the line.
        letTicksPass(2);
        expectOnTheLine(bank->value(), round * 20 + kMovesPerRound - 1);
        bank->setValue(round * 10);
        QTest::mouseClick(add, Qt::LeftButton);
        QTest::mouseClick(copy, Qt::LeftButton);
        if (selector->isEnabled()) {
            selector->setValue(0);
            if (insert->isEnabled()) {
                QTest::mouseClick(insert, Qt::LeftButton);
            }
            QTest::mouseClick(paste, Qt::LeftButton);
        }
        letTicksPass(2);

        fadeTime->setValue(round % 3);
        QTest::mouseClick(run, Qt::LeftButton);
        letTicksPass(10);
        for (int move = 0; move < kMovesPerRound; ++move) {
            speed->setValue((round + move) % 3);
            letTicksPass(1);
            fadeTime->setValue((round + move) % 2);
            letTicksPass(1);
        }
        selector->setValue(round % (selector->maximum() + 1));
        letTicksPass(5);
        QTest::mouseClick(run, Qt::LeftButton);
        ASSERT_EQ(run->text(), "Run");
        letTicksPass(2);
    }
    QTest::mouseClick(run, Qt::LeftButton);
    letTicksPass(3);

    // Closed, as the menu's modal run ends: the tick goes on sending.
    dialog->reject();
    letTicksPass(3);
    // Gone: its session stops the tick, then stands by; nothing follows.
    dialog.reset();
    EXPECT_FALSE(tick_.running);
    ASSERT_FALSE(device_->reports().empty());
    EXPECT_EQ(testing_support::hex(device_->reports().back().bytes), "01 55 00 00 00 00 00 56");
    EXPECT_EQ(device_->mode(), sim::VirtualDmxInterface::Mode::StandBy);
    for (const sim::FrameRecord& frame : device_->frames()) {
        EXPECT_EQ(frame.startCode, 0x00);
        EXPECT_EQ(frame.dmxSlots.size(), 512U);
    }
}

}  // namespace
