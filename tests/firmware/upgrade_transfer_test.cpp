// The firmware transfer as the fixtures on the line see it: the frames the
// virtual interface puts on the line, their bytes and checks, and how often
// each one goes out.
#include "firmware/upgrade_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "dmx/interface_ids.h"
#include "firmware/firmware_image.h"
#include "tests/firmware/firmware_files.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

using firmware::TickResult;
using firmware::UpgradeTransfer;
using firmware_test::block;
using firmware_test::Bytes;
using firmware_test::checksHold;
using firmware_test::firmwareFile;
using firmware_test::patternedData;
using firmware_test::Signature;
using firmware_test::slotsOnLine;
using firmware_test::summaries;
using firmware_test::TestBlock;
using testing_support::hex;

using Summaries = std::vector<std::string>;

// Bounds the loops that wait for Finished, so a transfer that gets stuck fails its test instead of
// hanging the run. It lies far above the few hundred ticks that the schedules below need.
constexpr int kTickLimit = 100000;

// The caller must keep first + count within the bytes, as nothing here checks it. A count of 0
// gives an empty result, which the frames without data rely on.
Bytes slice(const Bytes& bytes, std::size_t first, std::size_t count) {
    return {bytes.begin() + static_cast<long>(first),
            bytes.begin() + static_cast<long>(first + count)};
}

// Takes at most four bytes, since a fifth would shift a 32-bit value by 32, which is undefined. E8
// 03 gives 0xE8 + (0x03 << 8) = 232 + 768 = 1000.
std::uint32_t littleEndian(const Bytes& bytes, std::size_t first, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value |= static_cast<std::uint32_t>(bytes[first + i]) << (8 * i);
    }
    return value;
}

// The last argument is the position after the range, not a count as in slice. An empty range
// counts as zero, so a full 512-byte chunk passes the padding check with 524 to 524.
bool allZero(const Bytes& bytes, std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

class UpgradeTransferTest : public testing_support::OpenInterfaceTest {
protected:
    void SetUp() override {
        OpenInterfaceTest::SetUp();
        transfer_ = UpgradeTransfer{interface_.handle()};
    }

    firmware::FirmwareImage image(const Bytes& file) {
        firmware::LoadResult loaded = firmware::loadFirmwareFile(folder_.write("f.mqv", file));
        // ADD_FAILURE records the reason but does not stop the test. The std::get below then
        // throws on the missing image, so a file that fails to load never reaches the transfer.
        if (const auto* error = std::get_if<firmware::LoadError>(&loaded)) {
            ADD_FAILURE() << firmware::describe(*error);
        }
        return std::get<firmware::FirmwareImage>(std::move(loaded));
    }

    // Opens the line, starts the file and ticks until the transfer finishes.
    // Returns the number of ticks it took.
    int sendToTheEnd(const Bytes& file, std::uint8_t speed = firmware::kFastestSlotTicks) {
        transfer_.open();
        transfer_.setSpeed(speed);
        // Must come after opening and before starting: the reports of opening are dropped here,
        // and the first slot read back is then the image's first data frame.
        forgetTheLine();
        transfer_.start(image(file));
        return ticksToTheEnd();
    }

    int ticksToTheEnd() {
        // Counts from 1 so that the tick returning Finished is included; the schedule test
        // compares this number with the sum of all slot lengths.
        for (int ticks = 1; ticks <= kTickLimit; ++ticks) {
            if (transfer_.tick() == TickResult::Finished) {
                return ticks;
            }
        }
        ADD_FAILURE() << "the transfer never finished";
        return kTickLimit;
    }

    void forgetTheLine() {
        // Reports and started frames are recorded separately, so both have to go, or a later check
        // would mix in what an earlier step sent.
        device_->clearRecords();
        device_->clearFrames();
    }

    void tick(int times) {
        for (int i = 0; i < times; ++i) {
            transfer_.tick();
        }
    }

    testing_support::TemporaryFolder folder_;
    UpgradeTransfer transfer_{nullptr};
};

TEST_F(UpgradeTransferTest, OpeningSelectsUpgradeOutputAndKeepsTheIdleFrameOnTheLine) {
    transfer_.open();
    const std::vector<Bytes> sent = device_->sentReports();
    ASSERT_EQ(sent.size(), 5U);
    // F9 is the start code, 06 the second mode byte and 2F 02 the frame length with its low byte
    // first: 0x022F = 559. The last byte is the sum of the seven before it, 0x1D6, cut to D6.
    EXPECT_EQ(hex(sent[0]), "01 A5 F9 06 2F 02 00 D6");
    EXPECT_EQ(device_->mode(), sim::VirtualDmxInterface::Mode::Transmit);
    EXPECT_EQ(device_->startCode(), 0xF9);
    EXPECT_EQ(device_->secondModeByte(), 6);
    EXPECT_EQ(device_->frameLength(), 559);

    // The line was not cleared after opening, so a count of exactly 3 also shows that opening
    // loads the idle frame without starting it.
    tick(3);
    const auto slots = slotsOnLine(*device_);
    EXPECT_EQ(summaries(slots), Summaries{"idle x3"});
    // 0x01, 523 zero bytes, then the checks: 0x00, 32 zero group sums, 0x00 0x01.
    const Bytes& idle = slots[0].frame;
    EXPECT_EQ(idle[0], 0x01);
    // The header check at 524 is zero because 1 + 255 = 256 wraps to 0. The frame sum keeps the
    // full 256 = 0x0100, low byte first, which puts 00 at 557 and the 01 at 558.
    EXPECT_TRUE(allZero(idle, 1, 558));
    EXPECT_EQ(idle[558], 0x01);
    EXPECT_TRUE(checksHold(idle));
    // Page 3 reaches nine bytes past the frame; they carry nothing.
    const auto image = device_->frameImage();
    EXPECT_TRUE(std::all_of(image.begin() + 559, image.end(), [](auto b) { return b == 0; }));
}

TEST_F(UpgradeTransferTest, DataFrameCarriesItsHeaderOffsetLengthAndChecks) {
    // File code 0A 0B 0C, block codes 02 03, no data: the header check is
    // (1 + 10 + 11 + 12 + 2 + 3 + 255) mod 256 and the frame sum 294.
    sendToTheEnd(firmwareFile({block(0x02, 0x03, 512, {})}, {0x0A, 0x0B, 0x0C}));
    const auto slots = slotsOnLine(*device_);
    ASSERT_FALSE(slots.empty());
    const Bytes& frame = slots[0].frame;
    EXPECT_EQ(hex(slice(frame, 0, 12)), "01 0A 0B 0C 02 03 00 00 00 00 00 00");
    // 294 - 256 = 38 = 0x26. The frame sum keeps all of 294 = 0x0126 and is stored low byte first
    // as 26 01, so its first byte matches this one as long as there is no data to add.
    EXPECT_EQ(frame[524], 0x26);
    // These are the 32 group sums, bytes 525 to 556, which stay zero because the block has no
    // data.
    EXPECT_TRUE(allZero(frame, 525, 557));
    EXPECT_EQ(hex(slice(frame, 557, 2)), "26 01");
    EXPECT_TRUE(allZero(frame, 12, 524));
}

// The line member lists the expected slots in order, one text each. A data slot gives the block
// codes, the offset after @ and the chunk length after n; an end slot gives the block length after
// L. The number after x is how often the frame was started.
struct BlocksCase {
    const char* name;
    std::vector<TestBlock> blocks;
    Summaries line;
};

TEST_F(UpgradeTransferTest, BlocksGoOutAsChunksThenTheirEndFrame) {
    const std::array<std::uint8_t, 4> endValue{0x11, 0x22, 0x33, 0x44};
    const BlocksCase cases[] = {
        {"1000 bytes in chunks of 512",
         {block(0x02, 0x03, 512, patternedData(1000), endValue)},
         {"data 02.03 @0 n512 x83", "data 02.03 @512 n488 x2", "end 02.03 L1000 x2", "idle x0"}},
        {"an exact multiple of the chunk size sends no empty frame",
         {block(0x02, 0x03, 256, patternedData(768, 7), endValue)},
         {"data 02.03 @0 n256 x83", "data 02.03 @256 n256 x2", "data 02.03 @512 n256 x2",
          "end 02.03 L768 x2", "idle x0"}},
        {"a block without data sends one empty data frame",
         {block(0x02, 0x03, 512, {}, endValue)},
         {"data 02.03 @0 n0 x83", "end 02.03 L0 x2", "idle x0"}},
        {"a chunk size of 0 is taken when there is no data",
         {block(0x02, 0x03, 0, {}, endValue)},
         {"data 02.03 @0 n0 x83", "end 02.03 L0 x2", "idle x0"}},
        {"blocks without data after the last data are never started",
         {block(0x01, 0x02, 2, patternedData(3, 9), endValue), block(0x04, 0x05, 512, {}),
          block(0x06, 0x07, 1, {})},
         {"data 01.02 @0 n2 x83", "data 01.02 @2 n1 x2", "end 01.02 L3 x2", "idle x0"}},
        {"an empty first block and one between blocks with data are sent",
         {block(0x01, 0x02, 512, {}, endValue), block(0x04, 0x05, 2, patternedData(2, 3)),
          block(0x06, 0x07, 512, {}), block(0x08, 0x09, 4, patternedData(1, 5)),
          block(0x0A, 0x0B, 512, {})},
         {"data 01.02 @0 n0 x83", "end 01.02 L0 x2", "data 04.05 @0 n2 x83", "end 04.05 L2 x2",
          "data 06.07 @0 n0 x83", "end 06.07 L0 x2", "data 08.09 @0 n1 x83", "end 08.09 L1 x2",
          "idle x0"}},
        {"of blocks that are all empty only the first is sent",
         {block(0x01, 0x02, 512, {}, endValue), block(0x04, 0x05, 512, {})},
         {"data 01.02 @0 n0 x83", "end 01.02 L0 x2", "idle x0"}},
    };
    for (const BlocksCase& c : cases) {
        SCOPED_TRACE(c.name);
        sendToTheEnd(firmwareFile(c.blocks, {0x0A, 0x0B, 0x0C}));
        const auto slots = slotsOnLine(*device_);
        EXPECT_EQ(summaries(slots), c.line);

        std::size_t block = 0;
        for (std::size_t i = 0; i + 1 < slots.size(); ++i) {
            const Bytes& frame = slots[i].frame;
            SCOPED_TRACE(firmware_test::summary(slots[i]));
            EXPECT_TRUE(checksHold(frame));
            EXPECT_EQ(hex(slice(frame, 0, 4)), "01 0A 0B 0C");
            const TestBlock& b = c.blocks.at(block);
            EXPECT_EQ(frame[4], b.codeA);
            EXPECT_EQ(frame[5], b.codeB);
            if (littleEndian(frame, 6, 4) == 0xFFFFFFFF) {
                EXPECT_TRUE(allZero(frame, 10, 516));
                EXPECT_EQ(littleEndian(frame, 516, 3), b.data.size());
                EXPECT_EQ(slice(frame, 519, 4), Bytes(b.endValue.begin(), b.endValue.end()));
                EXPECT_EQ(frame[523], b.codeB);
                ++block;
            } else {
                const std::size_t offset = littleEndian(frame, 6, 4);
                const std::size_t length = littleEndian(frame, 10, 2);
                EXPECT_EQ(slice(frame, 12, length), slice(b.data, offset, length));
                EXPECT_TRUE(allZero(frame, 12 + length, 524));
            }
        }
        forgetTheLine();
    }
}

TEST_F(UpgradeTransferTest, TheFramesOfABlockAreTheOnesWorkedOutByHand) {
    sendToTheEnd(firmwareFile({firmware_test::knownBlock()}, {0x0A, 0x0B, 0x0C}));
    const auto slots = slotsOnLine(*device_);
    // One slot more than the known frames, for the idle frame that follows the end frame. The
    // order of the table has to be the order of sending, since both are walked with the same
    // index.
    ASSERT_EQ(slots.size(), std::size(firmware_test::kKnownFrames) + 1);
    for (std::size_t i = 0; i < std::size(firmware_test::kKnownFrames); ++i) {
        const firmware_test::KnownFrame& known = firmware_test::kKnownFrames[i];
        SCOPED_TRACE(known.name);
        EXPECT_EQ(hex(slots[i].frame), hex(firmware_test::frameBytes(known)));
    }
}

TEST_F(UpgradeTransferTest, EndFrameStatesTheBlockLengthInThreeBytes) {
    struct Case {
        std::size_t length;
        const char* endFrameTail;  // bytes 516 to 523
    };
    // 65536 + 1000 = 66536 = 0x0103E8, so the length bytes are E8 03 01. With two bytes only, both
    // cases would state 1000. The four end value bytes and the second block code 03 follow.
    const Case cases[] = {
        {1000, "E8 03 00 A1 B2 C3 D4 03"},
        // Past what two bytes hold: the third byte counts.
        {65'536 + 1000, "E8 03 01 A1 B2 C3 D4 03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        sendToTheEnd(firmwareFile(
            {block(0x02, 0x03, 512, patternedData(c.length), {0xA1, 0xB2, 0xC3, 0xD4})}));
        const auto slots = slotsOnLine(*device_);
        ASSERT_GE(slots.size(), 2U);
        // The idle slot is last, so the end frame is the one before it. The size check above keeps
        // this index from wrapping below zero.
        const firmware_test::LineSlot& end = slots[slots.size() - 2];
        EXPECT_EQ(firmware_test::summary(end), "end 02.03 L" + std::to_string(c.length) + " x2");
        EXPECT_EQ(hex(slice(end.frame, 516, 8)), c.endFrameTail);
        EXPECT_TRUE(checksHold(end.frame));
    }
}

TEST_F(UpgradeTransferTest, BothSignaturesSendTheSameFrames) {
    const std::vector<TestBlock> blocks{block(0x02, 0x03, 100, patternedData(150), {1, 2, 3, 4})};
    std::vector<Summaries> lines;
    std::vector<std::vector<firmware_test::LineSlot>> sent;
    for (Signature signature : {Signature::Torvan, Signature::Masked}) {
        sendToTheEnd(firmwareFile(blocks, {0x0A, 0x0B, 0x0C}, signature));
        sent.push_back(slotsOnLine(*device_));
    }
    // 150 bytes in chunks of 100 give two data frames, then come the end frame and the idle frame.
    // Stopping on a wrong count keeps the loop below from reading past either list.
    ASSERT_EQ(sent[0].size(), 4U);
    ASSERT_EQ(sent[1].size(), sent[0].size());
    for (std::size_t i = 0; i < sent[0].size(); ++i) {
        EXPECT_EQ(sent[1][i].frame, sent[0][i].frame) << "slot " << i;
        EXPECT_EQ(sent[1][i].starts, sent[0][i].starts) << "slot " << i;
    }
}

// The ticks member is the length of the whole transfer, including the tick that reports Finished.
struct ScheduleCase {
    const char* name;
    std::uint8_t speed;
    Summaries line;
    int ticks;
};

TEST_F(UpgradeTransferTest, EachBlockStartsWithALongSlotThenSlotsOfTheSpeed) {
    // A frame is not started on the first two ticks of its slot, then started
    // on every tick; the tick that ends the slot loads the next frame.
    const Bytes file = firmwareFile(
        {block(0x01, 0x01, 512, patternedData(1000)), block(0x02, 0x02, 512, patternedData(10))});
    // Each count of starts is the slot's length less three: two quiet ticks at its beginning and
    // the one that ends it. So 86 gives 83, 5 gives 2, 104 gives 101 and 55 gives 52. The speed
    // leaves the first slot of each block at 86 ticks.
    const ScheduleCase cases[] = {
        {"fastest",
         firmware::kFastestSlotTicks,
         {"data 01.01 @0 n512 x83", "data 01.01 @512 n488 x2", "end 01.01 L1000 x2",
          "data 02.02 @0 n10 x83", "end 02.02 L10 x2", "idle x0"},
         86 + 5 + 5 + 86 + 5},
        {"slowest",
         firmware::kSlowestSlotTicks,
         {"data 01.01 @0 n512 x83", "data 01.01 @512 n488 x101", "end 01.01 L1000 x101",
          "data 02.02 @0 n10 x83", "end 02.02 L10 x101", "idle x0"},
         86 + 104 + 104 + 86 + 104},
        {"shown speed 50",
         firmware::slotTicksForShownSpeed(50),
         {"data 01.01 @0 n512 x83", "data 01.01 @512 n488 x52", "end 01.01 L1000 x52",
          "data 02.02 @0 n10 x83", "end 02.02 L10 x52", "idle x0"},
         86 + 55 + 55 + 86 + 55},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sendToTheEnd(file, c.speed), c.ticks);
        EXPECT_EQ(summaries(slotsOnLine(*device_)), c.line);
        EXPECT_FALSE(transfer_.running());
        // Idle again: every tick sends the idle frame once.
        EXPECT_EQ(transfer_.tick(), TickResult::Idle);
        EXPECT_EQ(summaries(slotsOnLine(*device_)).back(), "idle x1");
    }
}

// The speed changes after ticksBeforeTheChange ticks counted from the start of the image, so the
// number decides which slot is cut or left alone.
struct SpeedChangeCase {
    const char* name;
    std::uint8_t speedAtStart;
    int ticksBeforeTheChange;
    std::uint8_t newSpeed;
    Summaries line;
};

TEST_F(UpgradeTransferTest, AFasterSpeedCutsTheCurrentSlotShortASlowerOneWaitsForTheNextFrame) {
    const Bytes file = firmwareFile({block(0x01, 0x01, 512, patternedData(1000))});
    // A change leaves the current slot with the smaller of its remaining ticks and the new slot
    // length. After 10 ticks, 76 remain and are cut to 5. After 84, 2 remain, fewer than 5, so the
    // slot still gets its 83 starts. After 87, the second slot is one tick old and keeps its 5,
    // and the slower speed first shows in the end frame's 101 starts.
    const SpeedChangeCase cases[] = {
        {"faster during a block's first slot",
         firmware::kSlowestSlotTicks,
         10,
         firmware::kFastestSlotTicks,
         // Started on ticks 3 to 10, then on 4 of the 5 ticks left.
         {"data 01.01 @0 n512 x12", "data 01.01 @512 n488 x2", "end 01.01 L1000 x2", "idle x0"}},
        {"faster than the ticks left in the slot",
         firmware::kSlowestSlotTicks,
         84,
         firmware::kFastestSlotTicks,
         {"data 01.01 @0 n512 x83", "data 01.01 @512 n488 x2", "end 01.01 L1000 x2", "idle x0"}},
        {"slower during a slot",
         firmware::kFastestSlotTicks,
         87,
         firmware::kSlowestSlotTicks,
         {"data 01.01 @0 n512 x83", "data 01.01 @512 n488 x2", "end 01.01 L1000 x101", "idle x0"}},
    };
    for (const SpeedChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        transfer_.open();
        transfer_.setSpeed(c.speedAtStart);
        forgetTheLine();
        transfer_.start(image(file));
        tick(c.ticksBeforeTheChange);
        transfer_.setSpeed(c.newSpeed);
        ticksToTheEnd();
        EXPECT_EQ(summaries(slotsOnLine(*device_)), c.line);
    }
}

TEST_F(UpgradeTransferTest, ProgressCountsDataBytesLoadedAndIsFullWithTheLastDataFrame) {
    transfer_.open();
    transfer_.start(image(firmwareFile(
        {block(0x01, 0x01, 512, patternedData(1000)), block(0x02, 0x02, 512, patternedData(10))})));
    // Read before any tick because start itself loads the first frame, so its 512 bytes already
    // count as sent.
    std::vector<std::uint64_t> sentAtEachLoad{transfer_.progress().sent};
    for (int ticks = 0; ticks < kTickLimit; ++ticks) {
        const TickResult result = transfer_.tick();
        if (result == TickResult::NextFrame) {
            sentAtEachLoad.push_back(transfer_.progress().sent);
        }
        if (result == TickResult::Finished) {
            break;
        }
        EXPECT_EQ(transfer_.progress().total, 1010U);
    }
    // The values follow the loads: first chunk 512, second chunk 1000, end frame still 1000, the
    // next block's ten bytes 1010, and its end frame still 1010. The finishing tick returns
    // Finished, not NextFrame, and adds no entry.
    EXPECT_EQ(sentAtEachLoad, (std::vector<std::uint64_t>{512, 1000, 1000, 1010, 1010}));
}

TEST_F(UpgradeTransferTest, PositionTellsTheBlockAndExactlyTheTicksLeft) {
    struct Case {
        const char* name;
        std::uint8_t speed;
        std::vector<TestBlock> blocks;
        std::size_t blocksSent;
    };
    const Case cases[] = {
        {"one empty block", 5, {block(0x01, 0x01, 512, {})}, 1},
        {"three blocks, slow, the last one empty and never started",
         40,
         {block(0x01, 0x01, 512, patternedData(1000)), block(0x02, 0x02, 100, patternedData(300)),
          block(0x03, 0x03, 7, {})},
         2},
        {"an empty block between two with data",
         5,
         {block(0x01, 0x01, 512, patternedData(10)), block(0x02, 0x02, 512, {}),
          block(0x03, 0x03, 4, patternedData(9))},
         3},
        {"exact multiple of the chunk", 5, {block(0x01, 0x01, 256, patternedData(512))}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transfer_.open();
        transfer_.setSpeed(c.speed);
        transfer_.start(image(firmwareFile(c.blocks)));
        std::vector<std::size_t> blocksSeen;
        std::uint64_t ticksLeft = transfer_.position().ticksLeft;
        EXPECT_EQ(transfer_.position().blockCount, c.blocksSent);
        for (;;) {
            const firmware::TransferPosition position = transfer_.position();
            EXPECT_EQ(position.ticksLeft, ticksLeft);
            if (blocksSeen.empty() || blocksSeen.back() != position.block) {
                blocksSeen.push_back(position.block);
            }
            --ticksLeft;
            if (transfer_.tick() == TickResult::Finished) {
                break;
            }
        }
        EXPECT_EQ(ticksLeft, 0U);
        EXPECT_EQ(transfer_.position().ticksLeft, 0U);
        EXPECT_EQ(blocksSeen.size(), c.blocksSent);
        EXPECT_EQ(blocksSeen.back(), c.blocksSent);
    }
}

TEST_F(UpgradeTransferTest, StartingAnotherImageRestartsFromItsFirstBlock) {
    transfer_.open();
    transfer_.start(image(firmwareFile({block(0x01, 0x01, 512, patternedData(2000))})));
    // Runs through the long first slot and the second slot, then two ticks into the third chunk.
    // The new image thus arrives in the middle of a slot, and its first frame must still get a
    // full long slot of 83 starts.
    tick(86 + 5 + 2);
    forgetTheLine();
    transfer_.start(image(firmwareFile({block(0x09, 0x09, 100, patternedData(150))})));
    // The count starts afresh and already includes the new first chunk of 100 bytes; nothing is
    // carried over from the 1024 bytes sent before it or the chunk in progress.
    EXPECT_EQ(transfer_.progress().sent, 100U);
    EXPECT_EQ(transfer_.progress().total, 150U);
    ticksToTheEnd();
    EXPECT_EQ(summaries(slotsOnLine(*device_)),
              (Summaries{"data 09.09 @0 n100 x83", "data 09.09 @100 n50 x2", "end 09.09 L150 x2",
                         "idle x0"}));
}

TEST_F(UpgradeTransferTest, ClosingDropsTheTransferAndPutsTheInterfaceIntoStandBy) {
    transfer_.open();
    transfer_.start(image(firmwareFile({block(0x01, 0x01, 512, patternedData(2000))})));
    tick(10);
    forgetTheLine();
    transfer_.close();
    EXPECT_FALSE(transfer_.running());
    // Closing in the middle of a slot sends a single report and no further frame data. Its last
    // byte is again the sum of the others, 01 + 55 = 56.
    ASSERT_EQ(device_->sentReports().size(), 1U);
    EXPECT_EQ(hex(device_->sentReports()[0]), "01 55 00 00 00 00 00 56");
    EXPECT_EQ(device_->mode(), sim::VirtualDmxInterface::Mode::StandBy);
}

TEST_F(UpgradeTransferTest, EveryCutOrCorruptedBlockHeaderIsRefusedOrSentWithinTheImage) {
    const Bytes whole = firmwareFile(
        {block(0x01, 0x01, 16, patternedData(40)), block(0x02, 0x02, 512, patternedData(30))});
    // 41 bytes stand before the first block, then come its 13-byte header and 40 data bytes, 94 in
    // all. A cut there leaves a complete file with one block, the one shortened length that must
    // load.
    const std::size_t afterTheFirstBlock = 41 + 13 + 40;  // a file of its own
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const auto loaded = firmware::loadFirmwareFile(
            folder_.write("cut.mqv", Bytes(whole.begin(), whole.begin() + long(length))));
        EXPECT_EQ(std::holds_alternative<firmware::FirmwareImage>(loaded),
                  length == afterTheFirstBlock)
            << "cut at " << length;
    }
    // Any byte of a block header set to 0xFF either breaks the file or leaves
    // one the transfer sends to its end (ASan watches the reads).
    const std::size_t headers[] = {41, 41 + 13 + 40};
    for (std::size_t header : headers) {
        for (std::size_t i = header; i < header + 13; ++i) {
            // Starts from the whole file each time, so exactly one header byte differs from it.
            Bytes corrupted = whole;
            corrupted[i] = 0xFF;
            auto loaded = firmware::loadFirmwareFile(folder_.write("bad.mqv", corrupted));
            if (auto* accepted = std::get_if<firmware::FirmwareImage>(&loaded)) {
                // Accepting the file is not enough: the image has to run to its end within the
                // tick limit, with every chunk taken from inside its data.
                transfer_.start(std::move(*accepted));
                ticksToTheEnd();
            }
        }
    }
}

struct ScaleCase {
    std::uint64_t sent;
    std::uint64_t total;
    int value;
    int maximum;
};

TEST(ProgressBarScale, KeepsTrueProgressInsideAnIntRangeAndNeverAnEmptyRange) {
    // Where the total exceeds the largest int, both numbers are halved together until it fits,
    // which keeps their ratio. 3,000,000,000 needs one halving; 2^40 needs ten, because nine leave
    // 2^31, one more than an int holds. 0x7FFFFFFF just fits and stays as it is.
    const ScaleCase cases[] = {
        {0, 0, 1, 1},  // no data: complete, and not a busy indicator
        {0, 1000, 0, 1000},
        {512, 1000, 512, 1000},
        {1000, 1000, 1000, 1000},
        {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
        {1'500'000'000, 3'000'000'000, 750'000'000, 1'500'000'000},
        {3'000'000'000, 3'000'000'000, 1'500'000'000, 1'500'000'000},
        {1ULL << 39, 1ULL << 40, 1 << 29, 1 << 30},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.sent) + " of " + std::to_string(c.total));
        const firmware::ProgressBarScale scale = firmware::scaleForProgressBar({c.sent, c.total});
        EXPECT_EQ(scale.value, c.value);
        EXPECT_EQ(scale.maximum, c.maximum);
    }
}

}  // namespace

namespace {

TEST_F(UpgradeTransferTest, OnAHandleOfItsOwnItSendsTheSameReportsThereAndNoneToTheDefault) {
    const Bytes file = firmwareFile({block(0x01, 0x02, 512, patternedData(700))});
    sendToTheEnd(file);
    transfer_.close();
    // Copied before the records are cleared below. It covers everything from the start of the
    // image to the report of closing, without the reports of opening.
    const std::vector<Bytes> onTheDefault = device_->sentReports();

    const auto other = plugInterface(dmx::kKp30ProductId);
    ParlecInterface* handle = ParlecInterfaceOpen(bus().pathOf(other).c_str(), nullptr);
    ASSERT_NE(handle, nullptr);
    // Empties the default interface's records, so that the last check sees just what arrived there
    // while the second transfer ran.
    forgetTheLine();
    UpgradeTransfer onHandle(handle);
    onHandle.open();
    onHandle.setSpeed(firmware::kFastestSlotTicks);
    // Cleared at the same point as in sendToTheEnd, after opening and setting the speed, so both
    // lists begin with the start of the image and can be compared one to one.
    other->clearRecords();
    onHandle.start(image(file));
    for (int ticks = 0; ticks < kTickLimit && onHandle.tick() != TickResult::Finished; ++ticks) {
    }
    // Has to come before the handle is closed, since closing the transfer still sends the stand-by
    // report through it, and that report is part of the comparison.
    onHandle.close();
    const std::vector<Bytes> onTheHandle = other->sentReports();
    ParlecInterfaceClose(handle);

    EXPECT_EQ(testing_support::hexEach(onTheHandle), testing_support::hexEach(onTheDefault));
    EXPECT_TRUE(device_->reports().empty());
}

}  // namespace
