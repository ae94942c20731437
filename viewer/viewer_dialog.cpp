#include "viewer/viewer_dialog.h"

#include <chrono>

#include "ui/controls.h"
#include "ui/quiet_update.h"
#include "viewer/viewer_ids.h"

namespace {

using namespace std::chrono_literals;

constexpr int kWidthDu = 581;
constexpr int kHeightDu = 143;

constexpr auto kFirstPollDelay = 1ms;
constexpr auto kPollInterval = 100ms;

// The figures stand in one row along the top right, each edit after its label.
struct FigureControl {
  viewer::Figure figure;
  int id;
  const char *caption;
  const char *accessibleName;
  int labelX;
  int labelWidth;
  int editWidth;
};

constexpr int kFigureTop = 6;
constexpr int kFigureHeight = 12;
constexpr int kLabelToEditGap = 2;
constexpr int kFigureEditWidth = 30;
constexpr int kWideFigureEditWidth = 2 * kFigureEditWidth;

constexpr FigureControl kFigureControls[] = {
    {viewer::Figure::MarkCode, viewer::kMarkCodeBox, "Mark Code :", "Mark Code",
     240, 46, kFigureEditWidth},
    {viewer::Figure::StartCode, viewer::kStartCodeBox,
     "Start Code :", "Start Code", 320, 46, kFigureEditWidth},
    {viewer::Figure::Length, viewer::kLengthBox, "Length :", "Length", 402, 34,
     kFigureEditWidth},
    {viewer::Figure::Interval, viewer::kIntervalBox, "Interval :", "Interval",
     472, 40, kWideFigureEditWidth},
};

// The channel boxes: four rows of 32 inside a group box, each box with its
// channel number below it; four rows hold every channel shown, so there is
// nothing to scroll.
constexpr int kChannelsPerRow = 32;
constexpr ui::DialogRect kChannelGroup{7, 24, 567, 112};
constexpr int kFirstBoxX = 12;
constexpr int kFirstBoxY = 34;
constexpr int kColumnPitch = 17;
constexpr int kRowPitch = 25;
constexpr int kBoxWidth = 15;
constexpr int kBoxHeight = 12;
constexpr int kNumberTopFromBox = 13;
constexpr int kNumberHeight = 8;

ui::DialogRect channelBoxRect(int channel) {
  const int row = (channel - 1) / kChannelsPerRow;
  const int column = (channel - 1) % kChannelsPerRow;
  return {kFirstBoxX + kColumnPitch * column, kFirstBoxY + kRowPitch * row,
          kBoxWidth, kBoxHeight};
}

} // namespace

viewer::ViewerDialog::ViewerDialog(QWidget *parent)
    : TemplateDialog(QStringLiteral("DMX Viewer V1.0"), kWidthDu, kHeightDu,
                     parent),
      timer_(new QTimer(this)) {
  timer_->setObjectName(QStringLiteral("timer1"));
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &viewer::ViewerDialog::onTick);
  buildFigures();
  buildChannelBoxes();
}

void viewer::ViewerDialog::buildFigures() {
  for (const FigureControl &control : kFigureControls) {
    ui::addLabel(
        *this, QString::fromLatin1(control.caption),
        {control.labelX, kFigureTop, control.labelWidth, kFigureHeight},
        Qt::AlignRight | Qt::AlignVCenter);
    const ui::DialogRect editRect{control.labelX + control.labelWidth +
                                      kLabelToEditGap,
                                  kFigureTop, control.editWidth, kFigureHeight};
    figureEdits_[static_cast<std::size_t>(control.figure)] =
        ui::addEdit(*this, control.id, editRect,
                    QString::fromLatin1(control.accessibleName),
                    ui::EditKind::ReadOnly, Qt::AlignCenter);
  }
}

void viewer::ViewerDialog::buildChannelBoxes() {
  ui::addGroupBox(*this, QString(), kChannelGroup);
  for (int channel = 1; channel <= viewer::kShownChannelCount; ++channel) {
    const ui::DialogRect box = channelBoxRect(channel);
    // Box 1005's change notification does nothing, so no box is connected.
    channelBoxes_[static_cast<std::size_t>(channel - 1)] =
        ui::addEdit(*this, viewer::channelBoxId(channel), box,
                    QStringLiteral("Channel %1").arg(channel),
                    ui::EditKind::ReadOnly, Qt::AlignCenter);
    ui::addLabel(*this, QString::number(channel),
                 {box.x, box.y + kNumberTopFromBox, box.width, kNumberHeight},
                 Qt::AlignCenter);
  }
}

bool viewer::ViewerDialog::initialise() {
  setDialogIcon();
  timer_->start(kFirstPollDelay);
  return true;
}

void viewer::ViewerDialog::onTick() {
  timer_->stop();
  apply(state_.tick());
  timer_->start(kPollInterval);
}

void viewer::ViewerDialog::done(int result) {
  // The window's life ends with its modal run: no poll may reach the
  // interface after the main menu has put it into stand-by.
  timer_->stop();
  TemplateDialog::done(result);
}

void viewer::ViewerDialog::apply(const viewer::DisplayWrites &writes) {
  for (const viewer::FigureWrite &write : writes.figures) {
    ui::setTextQuietly(figureEdits_[static_cast<std::size_t>(write.figure)],
                       QString::fromStdString(write.text));
  }
  for (const viewer::ChannelWrite &write : writes.channels) {
    ui::setTextQuietly(
        channelBoxes_[static_cast<std::size_t>(write.channel - 1)],
        QString::fromStdString(write.text));
  }
}
