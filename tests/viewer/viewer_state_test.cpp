// The viewer's logic over the virtual interface: how the replies are read, and
// which texts each poll changes.
#include "viewer/viewer_state.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "tests/support/bus_fixture.h"

namespace {

using testing_support::bytesFromHex;
using testing_support::receivedSlots;
using viewer::ChannelWrite;
using viewer::Figure;
using viewer::FigureWrite;
using viewer::SignalFigures;

// Byte 0 is the mark code, byte 1 the start code, bytes 2 and 3 the length, 4 and 5 the interval.
// "01 02" as length is 0x0201, or 513; read the other way round it would be 258. The AA BB of the
// last case must leave no trace in the figures.
TEST(InfoReplyTest, FiguresAreReadFromTheirBytesSixteenBitOnesLowByteFirst) {
    struct Case {
        const char* reply;
        SignalFigures figures;
    };
    const Case cases[] = {
        {"00 00 00 00 00 00 00 00", {0, 0, 0, 0}},
        {"00 00 00 02 00 00 00 00", {0, 0, 512, 0}},
        {"58 CC 01 02 FF FF 00 00", {0x58, 0xCC, 0x0201, 65535}},
        {"FF FF FF FF 34 12 AA BB", {255, 255, 65535, 0x1234}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const sim::Bytes bytes = bytesFromHex(c.reply);
        // Zero-filled and of fixed size; the copy below is unchecked, so a case's text must not
        // hold more than kInfoReplySize bytes.
        std::array<std::uint8_t, viewer::kInfoReplySize> reply{};
        std::copy(bytes.begin(), bytes.end(), reply.begin());
        EXPECT_EQ(viewer::decodeInfoReply(reply), c.figures);
    }
}

class ViewerStateTest : public testing_support::OpenInterfaceTest {};

// The expected lists hold writes, not the whole display, and are compared in order, so channels
// must come in ascending order. In the fourth step channel 2 gets 10 and is written although
// channel 1 already holds 10, while channel 32 is written for going from 255 to 254.
TEST_F(ViewerStateTest, EachPollWritesOnlyWhatDiffersFromWhatItLastShowedAtTheSamePlace) {
    // One viewer through successive inputs: each step is an info poll, then a
    // page poll.
    struct Step {
        const char* name;
        sim::DmxInput input;
        std::vector<FigureWrite> figures;
        std::vector<ChannelWrite> channels;
    };
    const Step steps[] = {
        {"nothing received yet: every value is the 0 shown at the start", {}, {}, {}},
        {"first frame: only non-zero values are written",
         {12, 0, 0, receivedSlots(512, {{1, 10}, {32, 255}, {33, 1}, {128, 7}})},
         {{Figure::MarkCode, "12"}, {Figure::Length, "512"}},
         {{1, "10"}, {32, "255"}, {33, "1"}, {128, "7"}}},
        {"same frame again: nothing is rewritten",
         {12, 0, 0, receivedSlots(512, {{1, 10}, {32, 255}, {33, 1}, {128, 7}})},
         {},
         {}},
        {"each channel against its own last value, whatever the others hold",
         {12, 0xCC, 0xFFFF,
          receivedSlots(65535, {{1, 10}, {2, 10}, {32, 254}, {33, 1}, {65, 1}, {128, 7}})},
         {{Figure::StartCode, "204"}, {Figure::Length, "65535"}, {Figure::Interval, "65535"}},
         {{2, "10"}, {32, "254"}, {65, "1"}}},
        {"values back to 0 are written",
         {0, 0xCC, 0xFFFF, receivedSlots(65535, {{2, 10}, {32, 254}, {33, 1}, {65, 1}, {128, 7}})},
         {{Figure::MarkCode, "0"}},
         {{1, "0"}}},
        {"received bytes beyond the 128 shown channels are not shown",
         {0, 0xCC, 0xFFFF,
          receivedSlots(65535,
                        {{2, 10}, {32, 254}, {33, 1}, {65, 1}, {128, 7}, {129, 9}, {144, 9}})},
         {},
         {}},
    };
    // Made once outside the loop, because each step's expectation depends on the values remembered
    // from the steps before.
    viewer::ViewerState state;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        device_->setDmxInput(step.input);
        // The first tick may write only figures and the second only channels. The order of these
        // two lines follows the state's own alternation, so a tick added or dropped here would
        // shift the steps after it.
        EXPECT_EQ(state.tick(interface_.handle()), (viewer::DisplayWrites{step.figures, {}}));
        EXPECT_EQ(state.tick(interface_.handle()), (viewer::DisplayWrites{{}, step.channels}));
    }
}

}  // namespace
