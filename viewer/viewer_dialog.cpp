/*
 * Builds the viewer window and keeps its boxes in step with the session. Control layouts are
 * computed at compile time for the figures and by channel number for the channel boxes; the
 * created edits are kept in two arrays that apply indexes by figure and by channel. initialise
 * starts the ticks, each tick polls the session and passes the changed texts to apply, and done
 * stops the ticks. The session also reports loss and return of the interface, which only alters
 * the title note.
 */
#include "viewer/viewer_dialog.h"

#include <chrono>

#include "ui/control_table.h"
#include "ui/controls.h"
#include "ui/quiet_update.h"
#include "ui/title_note.h"
#include "viewer/viewer_ids.h"

namespace {

using namespace std::chrono_literals;

constexpr int kDialogWidth = 581;
constexpr int kDialogHeight = 143;

// The second delay runs from the end of one poll to the next. Since the session's state alternates
// between two requests, the figures and the channels are each refreshed about every 200 ms.
constexpr auto kFirstPollDelay = 1ms;
constexpr auto kPollInterval = 100ms;

// The figures stand in one row along the top right, each box after its label.
constexpr int kFigureTop = 6;
constexpr int kFigureHeight = 12;
constexpr int kLabelToBoxGap = 2;
constexpr int kFigureBoxWidth = 30;
constexpr int kWideFigureBoxWidth = 2 * kFigureBoxWidth;

constexpr ui::ControlRow figureLabel(const char* caption, int x, int width) {
    return {ui::ControlKind::Label, ui::kNoId, caption, {x, kFigureTop, width, kFigureHeight}, "",
            ui::kRightAligned};
}

// The box starts where its label ends plus the gap: for the mark code 240 + 46 + 2 = 288, and with
// width 30 it ends at 318, just before the next label at 320. Moving a label therefore moves its
// box too.
constexpr ui::ControlRow figureBox(int id, const char* name, const ui::ControlRow& label,
                                   int width) {
    return {ui::ControlKind::ValueEdit,
            id,
            "",
            {label.rect.x + label.rect.width + kLabelToBoxGap, kFigureTop, width, kFigureHeight},
            name,
            ui::kCentred};
}

constexpr ui::ControlRow kMarkCodeLabel = figureLabel("Mark Code :", 240, 46);
constexpr ui::ControlRow kStartCodeLabel = figureLabel("Start Code :", 320, 46);
constexpr ui::ControlRow kLengthLabel = figureLabel("Length :", 402, 34);
constexpr ui::ControlRow kIntervalLabel = figureLabel("Interval :", 472, 40);

constexpr ui::ControlRow kFigureControls[] = {
    kMarkCodeLabel,
    figureBox(viewer::kMarkCodeBox, "Mark Code", kMarkCodeLabel, kFigureBoxWidth),
    kStartCodeLabel,
    figureBox(viewer::kStartCodeBox, "Start Code", kStartCodeLabel, kFigureBoxWidth),
    kLengthLabel,
    figureBox(viewer::kLengthBox, "Length", kLengthLabel, kFigureBoxWidth),
    kIntervalLabel,
    figureBox(viewer::kIntervalBox, "Interval", kIntervalLabel, kWideFigureBoxWidth),
};

// Pairs each figure with its control id, so that the edits can be stored by figure whatever the
// order of the rows above.
constexpr struct {
    viewer::Figure figure;
    int id;
} kFigureBoxes[] = {
    {viewer::Figure::MarkCode, viewer::kMarkCodeBox},
    {viewer::Figure::StartCode, viewer::kStartCodeBox},
    {viewer::Figure::Length, viewer::kLengthBox},
    {viewer::Figure::Interval, viewer::kIntervalBox},
};

// The channel boxes: four rows of 32 inside a group box, each box with its
// channel number below it; four rows hold every channel shown, so there is
// nothing to scroll.
constexpr int kChannelsPerRow = 32;
constexpr ui::ControlRow kChannelGroup{ui::ControlKind::GroupBox, ui::kNoId, "", {7, 24, 567, 112}};
// The grid must stay inside the group box: the last column ends at 12 + 31 * 17 + 15 = 554, short
// of 574, and the last row's numbers end at 34 + 3 * 25 + 13 + 8 = 130, short of 136.
constexpr int kFirstBoxX = 12;
constexpr int kFirstBoxY = 34;
constexpr int kColumnPitch = 17;
constexpr int kRowPitch = 25;
constexpr int kBoxWidth = 15;
constexpr int kBoxHeight = 12;
constexpr int kNumberTopFromBox = 13;
constexpr int kNumberHeight = 8;

// Channels count from 1, hence the subtraction: channel 34 gives row 1, column 1 and so x = 29, y
// = 59.
ui::DialogRect channelBoxRect(int channel) {
    const int row = (channel - 1) / kChannelsPerRow;
    const int column = (channel - 1) % kChannelsPerRow;
    return {kFirstBoxX + kColumnPitch * column, kFirstBoxY + kRowPitch * row, kBoxWidth,
            kBoxHeight};
}

}  // namespace

viewer::ViewerDialog::ViewerDialog(dmx::DrivenInterface& interface, QWidget* parent,
                                   const ui::TickSourceMaker& makeTicks)
    : FixedLayoutDialog(QStringLiteral("DMX Viewer V1.0"), kDialogWidth, kDialogHeight, parent),
      session_(interface),
      ticks_(makeTicks()) {
    ticks_->setHandler([this] { onTick(); });
    buildFigures();
    buildChannelBoxes();
    session_.onInterfaceChange(
        [this](bool lost) { ui::setTitleNote(*this, lost ? ui::interfaceLostNote() : QString()); });
    // The callback reports only changes that come after it is set, so a loss from before that is
    // shown here.
    if (session_.lost()) {
        ui::setTitleNote(*this, ui::interfaceLostNote());
    }
}

void viewer::ViewerDialog::buildFigures() {
    const ui::BuiltControls built = ui::buildControls(*this, kFigureControls);
    for (const auto& box : kFigureBoxes) {
        figureEdits_[static_cast<std::size_t>(box.figure)] = built.at<QLineEdit>(box.id);
    }
}

void viewer::ViewerDialog::buildChannelBoxes() {
    ui::buildControl(*this, kChannelGroup);
    for (int channel = 1; channel <= viewer::kShownChannelCount; ++channel) {
        const ui::DialogRect box = channelBoxRect(channel);
        // Box 1005's change notification does nothing, so no box is connected.
        channelBoxes_[static_cast<std::size_t>(channel - 1)] = ui::addEdit(
            *this, viewer::channelBoxId(channel), box, QStringLiteral("Channel %1").arg(channel),
            ui::EditKind::ReadOnly, Qt::AlignCenter);
        ui::addLabel(*this, QString::number(channel),
                     {box.x, box.y + kNumberTopFromBox, box.width, kNumberHeight}, Qt::AlignCenter);
    }
}

bool viewer::ViewerDialog::initialise() {
    setDialogIcon();
    // Ticks start here and not in the constructor, so the first poll finds all boxes built.
    ticks_->start(kFirstPollDelay);
    return true;
}

void viewer::ViewerDialog::onTick() {
    // The source repeats until stopped; stopping it first and starting it after the poll keeps a
    // slow poll from eating into the next interval. The ticks go on while the interface is lost,
    // so polling resumes by itself.
    ticks_->stop();
    apply(session_.poll());
    ticks_->start(kPollInterval);
}

void viewer::ViewerDialog::done(int result) {
    // The window's life ends with its modal run: no poll may reach the
    // interface once it is over.
    ticks_->stop();
    FixedLayoutDialog::done(result);
}

void viewer::ViewerDialog::apply(const viewer::DisplayWrites& writes) {
    for (const viewer::FigureWrite& write : writes.figures) {
        ui::setTextQuietly(figureEdits_[static_cast<std::size_t>(write.figure)],
                           QString::fromStdString(write.text));
    }
    for (const viewer::ChannelWrite& write : writes.channels) {
        ui::setTextQuietly(channelBoxes_[static_cast<std::size_t>(write.channel - 1)],
                           QString::fromStdString(write.text));
    }
}
