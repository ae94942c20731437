// The DMX viewer dialog: its controls, its poll ticks, the receive requests as
// the virtual interface got them, and the texts the technician sees.
#include "viewer/viewer_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/bus_fixture.h"
#include "tests/support/test_ticks.h"
#include "tests/support/widget_lookup.h"
#include "ui/fixed_layout_dialog.h"
#include "viewer/viewer_ids.h"
#include "viewer/viewer_input.h"

namespace {

using testing_support::accessibleName;
using testing_support::hex;
using testing_support::receivedSlots;

constexpr int kChannelCount = 128;
constexpr int kChannelsPerRow = 32;

// The channel boxes' ids, row by row, written out by number: screen readers and
// scripts find the boxes by them, so the header's mapping must keep to them.
std::vector<int> channelBoxIds() {
    // Four rows of 32. The first two interleave: 1005, 1008 up to 1098 is 32 ids, and 1007, 1010
    // up to 1097 is 31, with 1101 as the 32nd. The third row is the 7 listed ids and the 25 from
    // 1140 to 1164; the fourth is the 32 from 1197 to 1228. The order of the pushes is the channel
    // order.
    std::vector<int> ids;
    for (int id = 1005; id <= 1098; id += 3) {
        ids.push_back(id);
    }
    for (int id = 1007; id <= 1097; id += 3) {
        ids.push_back(id);
    }
    ids.push_back(1101);
    for (int id : {1100, 1103, 1104, 1105, 1106, 1107, 1109}) {
        ids.push_back(id);
    }
    for (int id = 1140; id <= 1164; ++id) {
        ids.push_back(id);
    }
    for (int id = 1197; id <= 1228; ++id) {
        ids.push_back(id);
    }
    return ids;
}

// One figure as the technician meets it: the edit's id, its accessible name and the text of the
// label beside it.
struct FigureBox {
    int id;
    const char* name;
    const char* caption;
};
// The order counts twice: Shown::figures is matched to it by index, and the layout test expects
// the boxes from left to right in this order.
const FigureBox kFigures[] = {
    {viewer::kMarkCodeBox, "Mark Code", "Mark Code :"},
    {viewer::kStartCodeBox, "Start Code", "Start Code :"},
    {viewer::kLengthBox, "Length", "Length :"},
    {viewer::kIntervalBox, "Interval", "Interval :"},
};

// What the viewer shows: the four figures, then channels 1 to 128.
struct Shown {
    // One text for each entry of kFigures, in that order; expectShown() indexes it without
    // checking the size.
    std::vector<std::string> figures;
    std::map<int, std::string> channels;  // the boxes not named here are empty
};

// Opens a viewer on the virtual interface with hand-fired ticks, so the tests poll without waiting
// for real time. A test sets the device's input, polls, then compares the boxes or the transfers
// the device recorded.
class ViewerDialogTest : public testing_support::OpenInterfaceTest {
protected:
    void SetUp() override {
        OpenInterfaceTest::SetUp();
        // A fatal failure in the base's SetUp ends only that function, so it has to be asked for
        // here before a dialog is built on the interface.
        if (HasFatalFailure()) {
            return;
        }
        dialog_ = std::make_unique<viewer::ViewerDialog>(interface_, nullptr, ticks_.maker());
        // Drops what was recorded up to here, so a test sees only the transfers its own polls
        // cause.
        device_->clearRecords();
    }
    void TearDown() override {
        // The dialog was built on interface_, so it goes before the base tears that down.
        dialog_.reset();
        OpenInterfaceTest::TearDown();
    }

    QLineEdit* edit(int id) const { return testing_support::control<QLineEdit>(*dialog_, id); }
    // Channels count from 1 to 128, the ids from index 0; a channel outside that range is not
    // caught.
    QLineEdit* channelBox(int channel) const {
        return edit(channelBoxIds()[static_cast<std::size_t>(channel - 1)]);
    }

    // Polls as the poll ticks run them, from an open dialog.
    void poll(int times) {
        // Showing the dialog is what starts its ticks; a source that is not running would deliver
        // none.
        if (!dialog_->isVisible()) {
            dialog_->show();
        }
        ticks_.fire(times);
    }
    // One info poll and one page poll.
    void pollBoth() { poll(2); }

    // Compares all 132 boxes, so a text written to a wrong box fails as well as a missing one.
    void expectShown(const Shown& shown) const {
        for (std::size_t i = 0; i < std::size(kFigures); ++i) {
            EXPECT_EQ(edit(kFigures[i].id)->text().toStdString(), shown.figures[i])
                << kFigures[i].name;
        }
        for (int channel = 1; channel <= kChannelCount; ++channel) {
            const auto it = shown.channels.find(channel);
            EXPECT_EQ(channelBox(channel)->text().toStdString(),
                      it != shown.channels.end() ? it->second : std::string())
                << "channel " << channel;
        }
    }

    testing_support::TestTicks ticks_;
    std::unique_ptr<viewer::ViewerDialog> dialog_;
};

TEST_F(ViewerDialogTest, ShowsTheFourFiguresAndTheChannelBoxesUnderTheirIdsNumbersAndNames) {
    EXPECT_EQ(dialog_->windowTitle(), "DMX Viewer V1.0");
    // The exact count makes a stray edit fail, which looking up the known ids would not notice.
    EXPECT_EQ(dialog_->findChildren<QLineEdit*>().size(), 4 + kChannelCount);
    const QList<QLabel*> labelWidgets = dialog_->findChildren<QLabel*>();
    QStringList labels;
    for (const QLabel* label : labelWidgets) {
        labels << label->text();
    }

    // A default QRect is not valid, so the first figure is not compared with a neighbour. After
    // the loop it holds the last figure's place, which the group must lie below.
    QRect previousFigure;
    for (const FigureBox& figure : kFigures) {
        SCOPED_TRACE(figure.name);
        QLineEdit* box = edit(figure.id);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(box->alignment(), Qt::AlignCenter);
        EXPECT_EQ(accessibleName(box), figure.name);
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_EQ(labels.count(figure.caption), 1);
        if (previousFigure.isValid()) {
            EXPECT_EQ(box->y(), previousFigure.y());
            EXPECT_GT(box->x(), previousFigure.right());
        }
        previousFigure = box->geometry();
    }
    EXPECT_NEAR(edit(viewer::kIntervalBox)->width(), 2 * edit(viewer::kLengthBox)->width(),
                1);  // rounded to pixels

    const auto* group = dialog_->findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_GT(group->y(), previousFigure.bottom());
    const std::vector<int> ids = channelBoxIds();
    // Fatal, because the loop below indexes the list by channel.
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(kChannelCount));
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        // The header's mapping is checked against the written-out list, and the box is then looked
        // up by the list's id, so the two cannot drift together.
        EXPECT_EQ(viewer::channelBoxId(channel), ids[static_cast<std::size_t>(channel - 1)]);
        QLineEdit* box = edit(ids[static_cast<std::size_t>(channel - 1)]);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(box->alignment(), Qt::AlignCenter);
        EXPECT_EQ(accessibleName(box), QStringLiteral("Channel %1").arg(channel));
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_TRUE(group->geometry().contains(box->geometry()));
        // Rows of 32, channel 1 at the top left.
        const int column = (channel - 1) % kChannelsPerRow;
        // Each box is compared with its left neighbour, or at the start of a row with the box
        // above. Channel 34 must be level with 33 and right of it; channel 33 must share channel
        // 1's left edge and lie below it.
        if (column != 0) {
            EXPECT_EQ(box->y(), channelBox(channel - 1)->y());
            EXPECT_GT(box->x(), channelBox(channel - 1)->geometry().right());
        } else if (channel != 1) {
            EXPECT_EQ(box->x(), channelBox(1)->x());
            EXPECT_GT(box->y(), channelBox(channel - kChannelsPerRow)->geometry().bottom());
        }
        // Its number, centred just below it.
        const auto number = std::find_if(
            labelWidgets.cbegin(), labelWidgets.cend(),
            [&](const QLabel* label) { return label->text() == QString::number(channel); });
        ASSERT_NE(number, labelWidgets.cend());
        EXPECT_EQ((*number)->alignment(), Qt::AlignCenter);
        EXPECT_EQ((*number)->geometry().center().x(), box->geometry().center().x());
        EXPECT_GT((*number)->y(), box->geometry().bottom());
        // Less than one box height below the box, so the number cannot be taken for that of the
        // row beneath.
        EXPECT_LT((*number)->y(), box->geometry().bottom() + box->height());
    }
    // All 128 channels are in view: nothing to scroll.
    EXPECT_TRUE(dialog_->findChildren<QScrollBar*>().isEmpty());
}

// Checks the period the dialog asks for, not elapsed time: 1 ms once shown, then 100 ms after each
// tick. Closing the dialog must stop the source.
TEST_F(ViewerDialogTest, PollsOneMillisecondAfterOpeningThenAHundredAfterEachTick) {
    EXPECT_FALSE(ticks_.running());
    dialog_->show();
    EXPECT_TRUE(ticks_.running());
    EXPECT_EQ(ticks_.period().count(), 1);
    EXPECT_FALSE(dialog_->windowIcon().isNull());

    for (int tick = 0; tick < 3; ++tick) {
        ticks_.fire();
        EXPECT_TRUE(ticks_.running());
        EXPECT_EQ(ticks_.period().count(), 100);
    }
    dialog_->reject();
    EXPECT_FALSE(ticks_.running());
}

// Four polls make eight transfers, a select and a read each, with info and page polls alternating.
// Going round twice shows that the turn comes back to the info poll.
TEST_F(ViewerDialogTest, TicksAskForTheInfoReplyAndPageZeroInTurnAndSendNothingElse) {
    device_->setDmxInput({0x58, 0, 0, receivedSlots(512, {{1, 1}})});
    poll(4);
    struct Transfer {
        sim::ReportKind kind;
        std::string bytes;  // what was sent; for a read, its first byte
        std::size_t size;
    };
    const Transfer expected[] = {
        {sim::ReportKind::SetFeature, "01 AA FF FF 00 00 00 A9", 8},
        {sim::ReportKind::GetFeature, "01", 8},
        {sim::ReportKind::SetFeature, "01 AA 00 00 00 00 00 AB", 8},
        {sim::ReportKind::GetFeature, "02", 144},
        {sim::ReportKind::SetFeature, "01 AA FF FF 00 00 00 A9", 8},
        {sim::ReportKind::GetFeature, "01", 8},
        {sim::ReportKind::SetFeature, "01 AA 00 00 00 00 00 AB", 8},
        {sim::ReportKind::GetFeature, "02", 144},
    };
    const std::vector<sim::ReportRecord> records = device_->reports();
    // Fatal, because the loop indexes expected by the position in records.
    ASSERT_EQ(records.size(), std::size(expected));
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("transfer " + std::to_string(i));
        EXPECT_EQ(records[i].kind, expected[i].kind);
        EXPECT_EQ(records[i].status, sim::ReportStatus::Accepted);
        EXPECT_EQ(records[i].bytes.size(), expected[i].size);
        // Only what was sent is compared byte for byte. A read's record holds the reply, which
        // depends on the input, so its size is checked here and two first bytes below.
        if (records[i].kind == sim::ReportKind::SetFeature) {
            EXPECT_EQ(hex(records[i].bytes), expected[i].bytes);
        }
    }
    // The reads are the replies of the selects before them.
    EXPECT_EQ(records[1].bytes[0], 0x58);
    // The info reply above begins with the mark code 0x58 set as input; the page reply begins with
    // channel 1, which was set to 1.
    EXPECT_EQ(records[3].bytes[0], 1);
    EXPECT_EQ(device_->mode(), sim::VirtualDmxInterface::Mode::Receive);
    EXPECT_TRUE(device_->frames().empty());
}

// The steps run on one dialog and build on each other. An empty box means its value has been 0
// since the start: channel 2 stays empty throughout, while channel 1 goes from 255 to 0 and must
// then read "0".
TEST_F(ViewerDialogTest, ShowsFiguresAndChannelsAsReceivedAndLeavesUnchangedZerosEmpty) {
    struct Step {
        const char* name;
        sim::DmxInput input;
        Shown shown;
    };
    const Step steps[] = {
        {"nothing received", {}, {{"", "", "", ""}, {}}},
        {"length bytes 00 02 and interval FF FF",
         {0, 0, 0xFFFF,
          receivedSlots(512, {{1, 255}, {32, 1}, {33, 2}, {64, 64}, {65, 65}, {128, 9}})},
         {{"", "", "512", "65535"},
          {{1, "255"}, {32, "1"}, {33, "2"}, {64, "64"}, {65, "65"}, {128, "9"}}}},
        {"values that fall back to 0 show 0",
         {3, 0x55, 40,
          receivedSlots(65535, {{32, 1}, {33, 2}, {96, 96}, {97, 97}, {128, 9}, {129, 5}})},
         {{"3", "85", "65535", "40"},
          {{1, "0"},
           {32, "1"},
           {33, "2"},
           {64, "0"},
           {65, "0"},
           {96, "96"},
           {97, "97"},
           {128, "9"}}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        device_->setDmxInput(step.input);
        // Both polls are needed: the first brings the figures, the second the channels. An even
        // number of ticks also leaves the next step starting with the info poll.
        pollBoth();
        expectShown(step.shown);
    }
}

// The input changes while reads fail, so a dialog that took a failed read for data, or for zeros,
// would show something other than the old texts.
TEST_F(ViewerDialogTest, AFailedReadLeavesWhatWasShownAndTheNextGoodOneShowsWhatChanged) {
    using Device = std::shared_ptr<sim::VirtualDmxInterface>;
    struct Fault {
        const char* name;
        std::function<void(const Device&)> inject;
        // The unplugged interface has no way back, so that case ends after the check that the old
        // texts stay.
        std::function<void(const Device&)> clear;  // empty: the fault stays
    };
    const Fault faults[] = {
        {"reads fail", [](const Device& d) { d->setReadsFail(true); },
         [](const Device& d) { d->setReadsFail(false); }},
        {"transfers fail", [](const Device& d) { d->setTransfersFail(true); },
         [](const Device& d) { d->setTransfersFail(false); }},
        {"interface unplugged", [](const Device& d) { sim::Bus::instance().unplug(d); }, {}},
    };
    // Together with the later input this covers each kind of change: channel 1 falls from 10 to 0,
    // channel 2 goes from 20 to 21, channel 33 stays, and channel 100 appears.
    const sim::DmxInput before{1, 2, 3,
                               receivedSlots(128, {{1, 10}, {2, 20}, {33, 33}, {128, 128}})};
    const Shown shownBefore{{"1", "2", "128", "3"},
                            {{1, "10"}, {2, "20"}, {33, "33"}, {128, "128"}}};
    // Values back to 0 are written only when compared with the last good reply.
    const sim::DmxInput after{0, 2, 4, receivedSlots(128, {{2, 21}, {33, 33}, {100, 1}})};
    const Shown shownAfter{{"0", "2", "128", "4"},
                           {{1, "0"}, {2, "21"}, {33, "33"}, {100, "1"}, {128, "0"}}};

    // The test framework has already run SetUp once, so each round tears down first; the last
    // round's setup is left for the framework to tear down.
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Each fault on a fresh bus and a fresh viewer.
        TearDown();
        SetUp();
        device_->setDmxInput(before);
        pollBoth();
        expectShown(shownBefore);

        device_->setDmxInput(after);
        fault.inject(device_);
        // Two rounds, so that a second failure in a row is covered as well as the first.
        pollBoth();
        pollBoth();
        expectShown(shownBefore);

        if (fault.clear) {
            fault.clear(device_);
            pollBoth();
            expectShown(shownAfter);
        }
    }
}

}  // namespace
