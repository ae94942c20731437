/*
 * Ties the widgets of a lighting console to console_, which holds what they show, and to session_,
 * which runs the tick. A widget's signal calls a handler that passes the change to console_ and
 * then redraws from it with showPanel, showBank or both. The tick reaches the widgets only through
 * two queued signals, each behind a flag that keeps at most one waiting. After construction,
 * initialise has to run: it sets the ranges, prepares console_ and starts the tick last. Opening
 * or saving a chase file ends in either a message or a new title.
 */
#include "console/console_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStringList>
#include <filesystem>

#include "console/console_ids.h"
#include "console/console_tick.h"
#include "ui/control_table.h"
#include "ui/controls.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/quiet_update.h"
#include "ui/title_note.h"

namespace {

constexpr int kDialogWidth = 593;
constexpr int kDialogHeight = 194;

// The gaps between columns alternate between 18 and 16, so a column 15 wide never touches the
// next. The last one ends at 552 + 15 = 567, inside the dialog's 593.
constexpr std::array<int, console::kFaderCount> kColumnX = {
    26,  44,  60,  78,  94,  112, 128, 146, 162, 180, 196, 214, 230, 248, 264, 282,
    298, 316, 332, 350, 366, 384, 400, 418, 434, 452, 468, 486, 502, 520, 536, 552};
constexpr int kValueBoxY = 7;
constexpr int kValueBoxHeight = 12;
constexpr int kFaderY = 20;
constexpr int kColumnWidth = 15;
constexpr int kFaderHeight = 100;
constexpr int kChannelLabelY = 119;
constexpr int kChannelLabelWidth = 12;
constexpr int kChannelLabelHeight = 8;
constexpr int kChannelLabelIndent = 2;
constexpr int kLastChannelLabelIndent = 4;
constexpr int kMaxChannelValue = 255;
constexpr int kBankPageStep = 10;
constexpr int kTrackbarPageStep = 10;

using ui::ControlKind;

constexpr ui::ControlRow kFaderBankBar{
    ControlKind::HorizontalScrollBar, console::kFaderBank, "", {31, 138, 543, 11}, "Fader Bank"};

constexpr ui::ControlRow kCommandButtons[] = {
    {ControlKind::Button, console::kStandAlone, "Stand Alone", {27, 157, 48, 14}},
    {ControlKind::Button, console::kClean, "Clean", {27, 175, 48, 14}},
    {ControlKind::Button, console::kAll, "All", {5, 157, 18, 30}},
    {ControlKind::Button, console::kAdd, "Add", {79, 157, 40, 14}},
    {ControlKind::Button, console::kDelete, "Delete", {79, 175, 40, 14}},
    {ControlKind::Button, console::kInsert, "Insert", {123, 157, 40, 14}},
    {ControlKind::Button, console::kCopy, "Copy", {133, 175, 40, 14}},
    {ControlKind::Button, console::kRun, "Run", {167, 157, 40, 14}},
    {ControlKind::Button, console::kPaste, "Paste", {167, 175, 40, 14}},
    {ControlKind::Button, console::kOpen, "Open", {211, 157, 40, 14}},
    {ControlKind::Button, console::kSave, "Save", {211, 175, 40, 14}},
};

// Captions stand right-aligned against what they name, with room to their
// left for fonts wider than the original's. The time texts run to the dialog's
// edge, so "10'0.0"" fits at any font.
constexpr ui::ControlRow kChaseControls[] = {
    {ControlKind::Label, ui::kNoId, "Total Step :", {258, 160, 44, 8}, "", ui::kRightAligned},
    {ControlKind::ValueLabel, console::kTotalSteps, "0", {308, 160, 16, 8}, "Total Step"},
    {ControlKind::Label, ui::kNoId, "Step Number :", {250, 176, 52, 8}, "", ui::kRightAligned},
    {ControlKind::ValueLabel, console::kStepNumber, "1", {308, 176, 16, 8}, "Step Number"},
    {ControlKind::VerticalScrollBar, console::kStepSelector, "", {328, 158, 11, 31}, "Step Number"},
    {ControlKind::Label, ui::kNoId, "Speed", {350, 158, 26, 8}, "", ui::kRightAligned},
    {ControlKind::HorizontalSlider, console::kSpeed, "", {377, 155, 181, 15}, "Speed"},
    {ControlKind::ValueLabel, console::kSpeedText, "0'0.1\"", {559, 157, 31, 8}, "Speed"},
    {ControlKind::Label, ui::kNoId, "Fade Time", {340, 176, 36, 8}, "", ui::kRightAligned},
    {ControlKind::HorizontalSlider, console::kFadeTime, "", {377, 174, 181, 15}, "Fade Time"},
    {ControlKind::ValueLabel, console::kFadeTimeText, "0'0.0\"", {559, 176, 31, 8}, "Fade Time"},
};

// Channel numbers count from 1 here; callers add 1 to a column or an offset first.
QString channelName(int channel) {
    return QStringLiteral("Channel %1").arg(channel);
}

// Sets the value box apart from its fader, as both would otherwise carry the same accessible name.
QString channelValueName(int channel) {
    return QStringLiteral("Channel %1 value").arg(channel);
}

// Goes through Qt's file name encoding, so that a name with letters outside ASCII reaches the disk
// in the same bytes Qt itself would use.
std::filesystem::path toPath(const QString& file) {
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

QString chaseFileFailure(const char* verb, const QString& file,
                         const console::ChaseFileStatus& status) {
    // The three texts go in with one arg call, which fills the places in a single pass. With
    // chained calls, a file name holding "%3" would be taken for a place to fill.
    return QStringLiteral("Could not %1 the chase file \"%2\": %3.")
        .arg(QString::fromLatin1(verb), QDir::toNativeSeparators(file),
             QString::fromStdString(console::describe(status)));
}

QString chooseChaseFile(QWidget* owner, QFileDialog::AcceptMode mode) {
    return ui::chooseFile(
        owner, mode,
        {QStringLiteral("Lighting Chase Files (*.mqk)"), QStringLiteral("All Files (*)")},
        QStringLiteral("mqk"));
}

}  // namespace

// Only builds and connects; the tick does not run until initialise. console_ and session_ work on
// the same storage. The timer starter and the file chooser are kept as members, and the code below
// calls them through those.
console::ConsoleDialog::ConsoleDialog(dmx::DrivenInterface& interface,
                                      console::ConsoleStorage& storage, QWidget* parent)
    : FixedLayoutDialog(QStringLiteral("DMX512 V1.0"), kDialogWidth, kDialogHeight, parent),
      session_(interface, storage),
      console_(storage, session_),
      startTickTimer_(console::startTickTimer),
      chooseFile_(chooseChaseFile) {
    buildFaderBank();
    buildButtons();
    buildChaseControls();
    // Queued, because the signal is emitted from the tick: emitting only posts an event, and the
    // label is changed later in the dialog's own event loop. A direct connection would touch
    // widgets from wherever the tick runs.
    connect(this, &console::ConsoleDialog::stepAdvanced, this,
            &console::ConsoleDialog::showStepNumber, Qt::QueuedConnection);
    connect(
        this, &console::ConsoleDialog::pageRefused, this,
        [this] {
            // Cleared before the session looks, so that a page refused during the look can queue
            // another one.
            refusalQueued_ = false;
            session_.pageRefused();
        },
        Qt::QueuedConnection);
    session_.onInterfaceChange([this](bool lost) { showInterfaceState(lost); });
}

console::ConsoleDialog::~ConsoleDialog() {
    // First, so that a tick still running never reaches a part of the dialog
    // that is being destroyed; the session sends the stand-by after it.
    session_.stopTick();
}

// The columns are fixed places, not channels. They start out labelled from channel 1, and showBank
// gives them new numbers and accessible names when the bank moves.
void console::ConsoleDialog::buildFaderBank() {
    for (std::size_t k = 0; k < console::kFaderCount; ++k) {
        const int column = static_cast<int>(k);
        const int channel = static_cast<int>(k) + 1;
        const int x = kColumnX[k];
        valueBoxes_[k] = ui::addEdit(
            *this, console::valueBoxId(column), {x, kValueBoxY, kColumnWidth, kValueBoxHeight},
            channelValueName(channel), ui::EditKind::ReadOnly, Qt::AlignCenter);
        faders_[k] = ui::addSlider(*this, console::faderId(column), Qt::Vertical,
                                   {x, kFaderY, kColumnWidth, kFaderHeight}, channelName(channel));
        // The last label is set 4 in instead of 2, at 552 + 4 = 556.
        const int indent =
            k + 1 == console::kFaderCount ? kLastChannelLabelIndent : kChannelLabelIndent;
        channelLabels_[k] = ui::addLabel(
            *this, console::channelLabelId(column), QString::number(channel),
            {x + indent, kChannelLabelY, kChannelLabelWidth, kChannelLabelHeight}, Qt::AlignCenter);
        // `k` is captured by value, as the loop variable is gone by the time a fader moves.
        connect(faders_[k], &QSlider::valueChanged, this,
                [this, k](int value) { onFaderMoved(k, value); });
    }
    // The cast is not checked: it holds because kFaderBankBar asks for a scroll bar. Change the
    // kind there and this line has to change too.
    bank_ = static_cast<QScrollBar*>(ui::buildControl(*this, kFaderBankBar));
    bank_->setPageStep(kBankPageStep);
    // Qt's scroll bars invert their arrow keys, which on a horizontal one
    // sends Right to the left; the bank moves the way the key points.
    bank_->setInvertedControls(false);
    // Qt's scroll bars take no keyboard focus by default; without this the arrow keys could not
    // reach the bank.
    bank_->setFocusPolicy(Qt::StrongFocus);
    connect(bank_, &QScrollBar::valueChanged, this, &console::ConsoleDialog::onBankScrolled);
}

void console::ConsoleDialog::buildButtons() {
    const ui::BuiltControls built = ui::buildControls(*this, kCommandButtons);
    // Ties each button's id to the member that keeps it and to its click handler. A new button
    // needs a row here as well as in kCommandButtons, since the lookup below goes by id and
    // showPanel uses the members.
    const struct {
        int id;
        QPushButton* ConsoleDialog::*button;
        void (ConsoleDialog::*handler)();
    } commands[] = {
        {kStandAlone, &ConsoleDialog::standAlone_, &ConsoleDialog::onStandAloneClicked},
        {kClean, &ConsoleDialog::clean_, &ConsoleDialog::onCleanClicked},
        {kAll, &ConsoleDialog::all_, &ConsoleDialog::onAllClicked},
        {kAdd, &ConsoleDialog::add_, &ConsoleDialog::onRecordStepClicked},
        {kDelete, &ConsoleDialog::delete_, &ConsoleDialog::onDeleteStepClicked},
        {kInsert, &ConsoleDialog::insert_, &ConsoleDialog::onInsertStepClicked},
        {kCopy, &ConsoleDialog::copy_, &ConsoleDialog::onCopyClicked},
        {kRun, &ConsoleDialog::run_, &ConsoleDialog::onRunStopClicked},
        {kPaste, &ConsoleDialog::paste_, &ConsoleDialog::onPasteClicked},
        {kOpen, &ConsoleDialog::open_, &ConsoleDialog::onOpenClicked},
        {kSave, &ConsoleDialog::save_, &ConsoleDialog::onSaveClicked},
    };
    for (const auto& command : commands) {
        QPushButton* button = built.at<QPushButton>(command.id);
        // Buttons in a QDialog are auto-default unless told otherwise, so Enter could click one,
        // such as Delete, that nobody aimed at.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, command.handler);
        this->*command.button = button;
    }
}

void console::ConsoleDialog::buildChaseControls() {
    const ui::BuiltControls built = ui::buildControls(*this, kChaseControls);
    totalSteps_ = built.at<QLabel>(kTotalSteps);
    stepNumber_ = built.at<QLabel>(kStepNumber);
    // Scrolls through the steps as through a list: down goes to the next one,
    // one step per click or key press.
    stepSelector_ = built.at<QScrollBar>(kStepSelector);
    // A scroll bar's page step is 10 by default, so a click beside the handle would skip steps.
    stepSelector_->setPageStep(1);
    stepSelector_->setFocusPolicy(Qt::StrongFocus);
    connect(stepSelector_, &QScrollBar::valueChanged, this,
            &console::ConsoleDialog::onStepSelectorMoved);
    speed_ = built.at<QSlider>(kSpeed);
    speedText_ = built.at<QLabel>(kSpeedText);
    fadeTime_ = built.at<QSlider>(kFadeTime);
    fadeTimeText_ = built.at<QLabel>(kFadeTimeText);
    connect(speed_, &QSlider::valueChanged, this, &console::ConsoleDialog::onSpeedChanged);
    connect(fadeTime_, &QSlider::valueChanged, this, &console::ConsoleDialog::onFadeTimeChanged);
}

// Call once, after construction. The ranges come before showPanel because a slider cuts a value to
// the range it has at that moment: a position of 150 would end as 99 on a slider still at Qt's
// default range.
bool console::ConsoleDialog::initialise() {
    setDialogIcon();
    for (std::size_t k = 0; k < console::kFaderCount; ++k) {
        ui::setRangeQuietly(faders_[k], 0, kMaxChannelValue);
        ui::setValueQuietly(faders_[k], 0);
        ui::setTextQuietly(valueBoxes_[k], QStringLiteral("0"));
    }
    ui::setRangeQuietly(bank_, 0, console::kMaxBankOffset);
    console_.setUp();
    ui::setRangeQuietly(speed_, 0, console::kMaxChaseSpeed);
    speed_->setPageStep(kTrackbarPageStep);
    ui::setRangeQuietly(fadeTime_, 0, console::kMaxFadeTime);
    fadeTime_->setPageStep(kTrackbarPageStep);
    showPanel();
    // Last, as everything the tick reads is set up by now.
    session_.startTick(startTickTimer_, console::kConsoleTickPeriod,
                       {[this] { stepNumberChanged(); }, [this] { pageRefusedOnTick(); }});
    return true;
}

void console::ConsoleDialog::stepNumberChanged() {
    // exchange returns the old value, so only the first step change of a burst emits. If three
    // steps pass before the event loop runs, one event is waiting, and it shows the step current
    // by then.
    if (!stepNumberQueued_.exchange(true)) {
        emit stepAdvanced();
    }
}

// The session has the interface look whether it is still plugged in; one
// look waits at most, however many ticks are refused meanwhile.
void console::ConsoleDialog::pageRefusedOnTick() {
    if (!refusalQueued_.exchange(true)) {
        emit pageRefused();
    }
}

void console::ConsoleDialog::showInterfaceState(bool lost) {
    ui::setTitleNote(*this, lost ? ui::interfaceLostNote() : QString());
}

void console::ConsoleDialog::onFaderMoved(std::size_t column, int value) {
    // The console gets the column, not the channel, and keeps the bank offset itself. The faders'
    // range of 0 to 255 makes the cast to a byte exact.
    console_.setFader(column, static_cast<std::uint8_t>(value));
    ui::setTextQuietly(valueBoxes_[column], QString::number(value));
}

void console::ConsoleDialog::onBankScrolled(int offset) {
    // The offset has to reach the console first, as showBank reads both the offset and the channel
    // values back from it.
    console_.pageBank(offset);
    showBank();
}

void console::ConsoleDialog::onStepSelectorMoved(int position) {
    // Taken before the move, so the choice goes by the mode the move was made in. While a chase
    // plays, the faders are disabled and are not redrawn for a step change; when stopped, the
    // selected step's values are shown.
    const bool selecting = !console_.panel().playing;
    console_.stepSelectorMoved(position);
    showPanel();
    if (selecting) {
        showBank();
    }
}

// Redraws the bank only: the buttons, the selector and the step count are left as they are.
void console::ConsoleDialog::onCleanClicked() {
    console_.clean();
    showBank();
}

void console::ConsoleDialog::onAllClicked() {
    console_.all();
    showBank();
}

void console::ConsoleDialog::onStandAloneClicked() {
    console_.toggleStandAlone();
    showPanel();
}

void console::ConsoleDialog::onRecordStepClicked() {
    console_.recordStep();
    showPanel();
}

void console::ConsoleDialog::onInsertStepClicked() {
    console_.insertStep();
    showPanel();
    showBank();
}

// Both redraws are needed: showPanel for the step count and the selector, showBank for the channel
// values.
void console::ConsoleDialog::onDeleteStepClicked() {
    console_.deleteStep();
    showPanel();
    showBank();
}

void console::ConsoleDialog::onCopyClicked() {
    console_.copyStep();
    showPanel();
}

void console::ConsoleDialog::onPasteClicked() {
    console_.pasteStep();
    showBank();
}

void console::ConsoleDialog::onRunStopClicked() {
    console_.runOrStop();
    showPanel();
    // Read after the switch, so this is the stop case. During play the faders keep their old
    // values, although run has loaded the first step into the universe; after a stop they are read
    // again.
    if (!console_.panel().playing) {
        showBank();
    }
}

void console::ConsoleDialog::onSpeedChanged(int position) {
    // setChaseSpeed also writes the position and its text into the panel, so showPanel sets the
    // slider to where it already stands and renews the text beside it.
    console_.setChaseSpeed(position);
    showPanel();
}

void console::ConsoleDialog::onFadeTimeChanged(int position) {
    console_.setFadeTime(position);
    showPanel();
}

void console::ConsoleDialog::onSaveClicked() {
    const QString file = chooseFile_(this, QFileDialog::AcceptSave);
    // An empty name means that nothing was chosen, so neither the chase nor the title changes.
    if (file.isEmpty()) {
        return;
    }
    const console::ChaseFileStatus status = console_.save(toPath(file));
    if (!status.ok()) {
        ui::showMessage(this, chaseFileFailure("save", file, status), QMessageBox::Warning);
        return;
    }
    // Only after a successful save, so the title never names a file that could not be written.
    showChaseFileTitle(file);
}

void console::ConsoleDialog::onOpenClicked() {
    const QString file = chooseFile_(this, QFileDialog::AcceptOpen);
    if (!file.isEmpty()) {
        openChaseFile(file);
    }
}

void console::ConsoleDialog::openChaseFile(const QString& file) {
    // The question is passed as a callback, so the console can ask in the middle of opening, once
    // it knows what the file's type says, and go on or give up by the answer.
    const console::ChaseFileStatus status = console_.open(toPath(file), [this, &file] {
        return ui::askYesNo(this, QStringLiteral("\"%1\" does not look like a chase file. Open it "
                                                 "anyway?")
                                      .arg(QDir::toNativeSeparators(file)));
    });
    // Declined is the user's own answer to that question, so no message follows, and the panel,
    // the bank and the title stay as they were.
    if (status.fault == console::ChaseFileFault::Declined) {
        return;
    }
    if (!status.ok()) {
        ui::showMessage(this, chaseFileFailure("open", file, status), QMessageBox::Warning);
        return;
    }
    showPanel();
    showBank();
    showChaseFileTitle(file);
}

void console::ConsoleDialog::showChaseFileTitle(const QString& path) {
    // A chase file's name shows as it is on disk, its extension's letters
    // included; another extension shows as .mqk, the kind of file it was
    // read or written as.
    const QFileInfo file(path);
    // "show.MQK" stays "show.MQK", "show.v2.bak" becomes "show.v2.mqk", and "show" without an
    // extension becomes "show.mqk".
    const QString shown = file.suffix().compare(QStringLiteral("mqk"), Qt::CaseInsensitive) == 0
                              ? file.fileName()
                              : file.completeBaseName() + QStringLiteral(".mqk");
    setWindowTitle(QStringLiteral("DMX Console V1.1 - ") + shown);
    // Setting the title replaced all of it, the note about a lost interface included, so the note
    // is put back.
    if (session_.lost()) {
        showInterfaceState(true);
    }
}

// Copies the console's panel to the widgets and decides nothing itself: what may be clicked is
// settled in the console, as in run and stop. Fader values are not touched here; they belong to
// showBank. Handlers call this after the console call, never before, or the widgets would show the
// old state.
void console::ConsoleDialog::showPanel() {
    const console::ConsolePanel& panel = console_.panel();
    for (QSlider* fader : faders_) {
        fader->setEnabled(panel.faderBankEnabled);
    }
    bank_->setEnabled(panel.faderBankEnabled);
    standAlone_->setEnabled(panel.standAloneEnabled);
    standAlone_->setText(panel.standAlone ? QStringLiteral("DMX Out")
                                          : QStringLiteral("Stand Alone"));
    clean_->setEnabled(panel.cleanEnabled);
    all_->setEnabled(panel.allEnabled);
    add_->setEnabled(panel.addEnabled);
    add_->setText(panel.addOverwrites ? QStringLiteral("Overwrite") : QStringLiteral("Add"));
    delete_->setEnabled(panel.deleteEnabled);
    insert_->setEnabled(panel.insertEnabled);
    copy_->setEnabled(panel.copyEnabled);
    paste_->setEnabled(panel.pasteEnabled);
    run_->setEnabled(panel.runEnabled);
    run_->setText(panel.playing ? QStringLiteral("Stop") : QStringLiteral("Run"));
    open_->setEnabled(panel.openEnabled);
    save_->setEnabled(panel.saveEnabled);
    stepSelector_->setEnabled(panel.stepSelectorEnabled);
    // Range first, then position. If the maximum grows from 3 to 4 and the position becomes 4,
    // setting the position first would leave it cut to 3. Both are set quietly, because a
    // valueChanged from here would run onStepSelectorMoved for a move nobody made.
    ui::setRangeQuietly(stepSelector_, 0, panel.stepSelectorMaximum);
    ui::setValueQuietly(stepSelector_, panel.stepSelectorPosition);
    speed_->setEnabled(panel.speedEnabled);
    ui::setValueQuietly(speed_, panel.speedPosition);
    speedText_->setText(QString::fromStdString(panel.speedText));
    ui::setValueQuietly(fadeTime_, panel.fadeTimePosition);
    fadeTimeText_->setText(QString::fromStdString(panel.fadeTimeText));
    const console::ConsoleReadout readout = console_.readout();
    totalSteps_->setText(QString::number(readout.stepCount));
    // Steps count from 0 inside and from 1 on screen: currentStep 0 shows as 1. The total above is
    // a plain count and needs no such shift.
    stepNumber_->setText(QString::number(readout.currentStep + 1));
}

// Takes one readout for the whole bank, so the columns show the same moment even while the tick
// runs. The values are set quietly: otherwise each fader would send its value back through
// onFaderMoved as if it had been moved by hand.
void console::ConsoleDialog::showBank() {
    const console::ConsoleReadout readout = console_.readout();
    const int offset = console_.bankOffset();
    ui::setValueQuietly(bank_, offset);
    for (std::size_t k = 0; k < console::kFaderCount; ++k) {
        // With an offset of 32, column 0 stands for channel 33 and column 5 for channel 38.
        const int channel = offset + static_cast<int>(k) + 1;
        const int value = readout.bankValues[k];
        ui::setValueQuietly(faders_[k], value);
        faders_[k]->setAccessibleName(channelName(channel));
        ui::setTextQuietly(valueBoxes_[k], QString::number(value));
        valueBoxes_[k]->setAccessibleName(channelValueName(channel));
        channelLabels_[k]->setText(QString::number(channel));
    }
}

void console::ConsoleDialog::showStepNumber() {
    // Cleared before the readout. A step that comes after the clearing queues a new event, so the
    // last step is always shown; cleared afterwards, a step arriving in between would be missed
    // until the next one.
    stepNumberQueued_ = false;
    stepNumber_->setText(QString::number(console_.readout().currentStep + 1));
}
