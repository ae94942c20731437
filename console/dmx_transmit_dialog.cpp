/*
 * Builds the console's window, passes what the user does with it to m_console and shows the state
 * that comes back. A widget's signal runs its On handler, which calls m_console and then mostly
 * showPanel for buttons, texts and chase sliders, showBank for the faders, or both. These two set
 * slider values through the Quietly helpers, because the same sliders' signals lead back into the
 * handlers. Step changes reported through stepNumberChanged take another way: a queued signal ends
 * in showStepNumber. The constructor creates the widgets; OnInitDialog must set ranges and
 * m_console up before it starts the tick timer.
 */
#include "console/dmx_transmit_dialog.h"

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

#include "console/console_tick.h"
#include "ui/controls.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/quiet_update.h"

namespace {

constexpr int kWidthDu = 593;
constexpr int kHeightDu = 194;

// Fader bank: column k has its fader at id 1004 + 3k, its value box at
// 1005 + 3k and its channel label at 1006 + 3k.
constexpr int kFirstFaderId = 1004;
constexpr int kFirstValueBoxId = 1005;
constexpr int kFirstChannelLabelId = 1006;
// With 32 columns the last one, k = 31, takes ids 1097 to 1099, right below IDC_FADER_BANK. One
// more column would collide with that id.
constexpr int kIdsPerColumn = 3;
// Left edges step by 16 or 18, so columns 15 wide leave gaps of 1 or 3. If kFaderCount grows,
// entries missing here become 0 and those columns pile up at the left edge.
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
// The time texts run to the dialog's edge, so "10'0.0"" fits at any font.
constexpr int kTimeTextWidth = 31;

constexpr int IDC_STAND_ALONE = 1000;
constexpr int IDC_CLEAN = 1001;
constexpr int IDC_DELETE = 1002;
constexpr int IDC_COPY = 1003;
constexpr int IDC_FADER_BANK = 1100;
constexpr int IDC_ADD = 1101;
constexpr int IDC_RUN = 1102;
constexpr int IDC_PASTE = 1103;
constexpr int IDC_FADE_TIME = 1104;
constexpr int IDC_SPEED = 1105;
constexpr int IDC_OPEN = 1106;
constexpr int IDC_INSERT = 1107;
constexpr int IDC_SAVE = 1108;
constexpr int IDC_ALL = 1261;
constexpr int IDC_UNUSED_FADE_TRACKBAR = 1263;
constexpr int IDC_UNUSED_SPEED_TRACKBAR = 1264;
constexpr int IDC_STEP_SELECTOR = 1266;
constexpr int IDC_TOTAL_STEPS = 1277;
constexpr int IDC_STEP_NUMBER = 1278;
constexpr int IDC_SPEED_TEXT = 1279;
constexpr int IDC_FADE_TIME_TEXT = 1280;

const ui::DialogRect kSpeedTrackbarRect{377, 155, 181, 15};
const ui::DialogRect kFadeTimeTrackbarRect{377, 174, 181, 15};

QString channelName(int channel) {
    return QStringLiteral("Channel %1").arg(channel);
}

QString channelValueName(int channel) {
    return QStringLiteral("Channel %1 value").arg(channel);
}

std::filesystem::path toPath(const QString& file) {
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

// The three values go into one arg call, which replaces all markers in a single pass. With chained
// calls, a file name containing "%3" would have that part replaced by the description.
QString chaseFileFailure(const char* verb, const QString& file,
                         const console::ChaseFileStatus& status) {
    return QStringLiteral("Could not %1 the chase file \"%2\": %3.")
        .arg(QString::fromLatin1(verb), QDir::toNativeSeparators(file),
             QString::fromStdString(console::describe(status)));
}

// The default for m_chooseFile. OnSave and OnOpen take an empty result to mean that no file was
// chosen.
QString chooseChaseFile(QWidget* owner, QFileDialog::AcceptMode mode) {
    return ui::chooseFile(
        owner, mode,
        {QStringLiteral("Lighting Chase Files (*.mqk)"), QStringLiteral("All Files (*)")},
        QStringLiteral("mqk"));
}

}  // namespace

CDmxTransmit::CDmxTransmit(QWidget* parent)
    : TemplateDialog(QStringLiteral("DMX512 V1.0"), kWidthDu, kHeightDu, parent),
      m_startTickTimer([](std::chrono::milliseconds period, std::function<void()> tick) {
          return console::startPeriodicTimer(period, std::move(tick));
      }),
      m_chooseFile(chooseChaseFile) {
    buildFaderBank();
    buildButtons();
    buildChaseControls();
    // Queued, so showStepNumber runs from the event loop of the dialog's own thread, whichever
    // thread emits the signal.
    connect(this, &CDmxTransmit::stepAdvanced, this, &CDmxTransmit::showStepNumber,
            Qt::QueuedConnection);
}

// The body runs before members and child widgets are destroyed, which is why detaching here is
// early enough. The periodic timer is not stopped here; its id stays available through timerId()
// while the dialog exists.
CDmxTransmit::~CDmxTransmit() {
    // First, so that a tick still running never reaches a part of the dialog
    // that is being destroyed.
    m_console.detachView();
}

void CDmxTransmit::buildFaderBank() {
    for (std::size_t k = 0; k < console::kFaderCount; ++k) {
        // An offset to add to the three first ids, not an id itself: k = 2 gives 6, hence fader
        // 1010, value box 1011 and label 1012.
        const int id = static_cast<int>(k) * kIdsPerColumn;
        // Right while the bank stands at offset 0; showBank renumbers labels and accessible names
        // once it has moved.
        const int channel = static_cast<int>(k) + 1;
        const int x = kColumnX[k];
        m_valueBoxes[k] = ui::addEdit(
            *this, kFirstValueBoxId + id, {x, kValueBoxY, kColumnWidth, kValueBoxHeight},
            channelValueName(channel), ui::EditKind::ReadOnly, Qt::AlignCenter);
        m_faders[k] = ui::addSlider(*this, kFirstFaderId + id, Qt::Vertical,
                                    {x, kFaderY, kColumnWidth, kFaderHeight}, channelName(channel));
        const int indent =
            k + 1 == console::kFaderCount ? kLastChannelLabelIndent : kChannelLabelIndent;
        m_channelLabels[k] = ui::addLabel(
            *this, kFirstChannelLabelId + id, QString::number(channel),
            {x + indent, kChannelLabelY, kChannelLabelWidth, kChannelLabelHeight}, Qt::AlignCenter);
        // k is captured by value, as the loop variable is gone when the signal fires. It names the
        // column, not the DMX channel, which also depends on the bank offset.
        connect(m_faders[k], &QSlider::valueChanged, this,
                [this, k](int value) { OnFader(k, value); });
    }
    m_bank = ui::addScrollBar(*this, IDC_FADER_BANK, Qt::Horizontal, {31, 138, 543, 11},
                              QStringLiteral("Fader Bank"));
    m_bank->setPageStep(kBankPageStep);
    // Qt's scroll bars invert their arrow keys, which on a horizontal one
    // sends Right to the left; the bank moves the way the key points.
    m_bank->setInvertedControls(false);
    // Qt scroll bars take no keyboard focus by default; without this the arrow keys set up above
    // could not reach the bank.
    m_bank->setFocusPolicy(Qt::StrongFocus);
    connect(m_bank, &QScrollBar::valueChanged, this, &CDmxTransmit::OnBankScroll);
}

// Handlers take no arguments, so the checked flag that clicked carries is dropped. The returned
// button is kept by the caller for showPanel to enable and caption.
QPushButton* CDmxTransmit::addCommand(int id, const QString& caption, const ui::DialogRect& rect,
                                      void (CDmxTransmit::*handler)()) {
    QPushButton* button = ui::addButton(*this, id, caption, rect);
    // In a QDialog, push buttons are auto-default, and Enter would then press one of them while
    // the user works on another control.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

// The captions of Stand Alone, Add and Run are starting values; showPanel replaces them according
// to the console's state.
void CDmxTransmit::buildButtons() {
    m_standAlone = addCommand(IDC_STAND_ALONE, QStringLiteral("Stand Alone"), {27, 157, 48, 14},
                              &CDmxTransmit::OnStandAlone);
    m_clean =
        addCommand(IDC_CLEAN, QStringLiteral("Clean"), {27, 175, 48, 14}, &CDmxTransmit::OnClean);
    m_all = addCommand(IDC_ALL, QStringLiteral("All"), {5, 157, 18, 30}, &CDmxTransmit::OnAll);
    m_add =
        addCommand(IDC_ADD, QStringLiteral("Add"), {79, 157, 40, 14}, &CDmxTransmit::OnRecordStep);
    m_delete = addCommand(IDC_DELETE, QStringLiteral("Delete"), {79, 175, 40, 14},
                          &CDmxTransmit::OnDeleteStep);
    m_insert = addCommand(IDC_INSERT, QStringLiteral("Insert"), {123, 157, 40, 14},
                          &CDmxTransmit::OnInsertStep);
    m_copy =
        addCommand(IDC_COPY, QStringLiteral("Copy"), {133, 175, 40, 14}, &CDmxTransmit::OnCopy);
    m_run =
        addCommand(IDC_RUN, QStringLiteral("Run"), {167, 157, 40, 14}, &CDmxTransmit::OnRunStop);
    m_paste =
        addCommand(IDC_PASTE, QStringLiteral("Paste"), {167, 175, 40, 14}, &CDmxTransmit::OnPaste);
    m_open =
        addCommand(IDC_OPEN, QStringLiteral("Open"), {211, 157, 40, 14}, &CDmxTransmit::OnOpen);
    m_save =
        addCommand(IDC_SAVE, QStringLiteral("Save"), {211, 175, 40, 14}, &CDmxTransmit::OnSave);
}

// Sets positions, names and placeholder texts. Slider ranges come later, in OnInitDialog, and the
// step selector's range changes with each showPanel.
void CDmxTransmit::buildChaseControls() {
    // Captions stand right-aligned against what they name, with room to their
    // left for fonts wider than the original's.
    constexpr Qt::Alignment kCaptionAlignment = Qt::AlignRight | Qt::AlignVCenter;
    ui::addLabel(*this, QStringLiteral("Total Step :"), {258, 160, 44, 8}, kCaptionAlignment);
    m_totalSteps = ui::addValueLabel(*this, IDC_TOTAL_STEPS, QStringLiteral("0"), {308, 160, 16, 8},
                                     QStringLiteral("Total Step"));
    ui::addLabel(*this, QStringLiteral("Step Number :"), {250, 176, 52, 8}, kCaptionAlignment);
    m_stepNumber = ui::addValueLabel(*this, IDC_STEP_NUMBER, QStringLiteral("1"), {308, 176, 16, 8},
                                     QStringLiteral("Step Number"));
    // Scrolls through the steps as through a list: down goes to the next one,
    // one step per click or key press.
    m_stepSelector = ui::addScrollBar(*this, IDC_STEP_SELECTOR, Qt::Vertical, {328, 158, 11, 31},
                                      QStringLiteral("Step Number"));
    m_stepSelector->setPageStep(1);
    m_stepSelector->setFocusPolicy(Qt::StrongFocus);
    connect(m_stepSelector, &QScrollBar::valueChanged, this, &CDmxTransmit::OnStepSelector);

    ui::addLabel(*this, QStringLiteral("Speed"), {350, 158, 26, 8}, kCaptionAlignment);
    m_speed = ui::addSlider(*this, IDC_SPEED, Qt::Horizontal, kSpeedTrackbarRect,
                            QStringLiteral("Speed"));
    m_speedText = ui::addValueLabel(*this, IDC_SPEED_TEXT, QStringLiteral("0'0.1\""),
                                    {559, 157, kTimeTextWidth, 8}, QStringLiteral("Speed"));
    ui::addLabel(*this, QStringLiteral("Fade Time"), {340, 176, 36, 8}, kCaptionAlignment);
    m_fadeTime = ui::addSlider(*this, IDC_FADE_TIME, Qt::Horizontal, kFadeTimeTrackbarRect,
                               QStringLiteral("Fade Time"));
    m_fadeTimeText = ui::addValueLabel(*this, IDC_FADE_TIME_TEXT, QStringLiteral("0'0.0\""),
                                       {559, 176, kTimeTextWidth, 8}, QStringLiteral("Fade Time"));
    connect(m_speed, &QSlider::valueChanged, this, &CDmxTransmit::OnSpeed);
    connect(m_fadeTime, &QSlider::valueChanged, this, &CDmxTransmit::OnFadeTime);

    // Two trackbars of the template lie exactly under Speed and Fade Time and
    // drive nothing; they are kept, hidden, so that no one sees or reaches a
    // control that does nothing.
    m_unusedFadeTrackbar = ui::addSlider(*this, IDC_UNUSED_FADE_TRACKBAR, Qt::Horizontal,
                                         kFadeTimeTrackbarRect, QString());
    m_unusedSpeedTrackbar = ui::addSlider(*this, IDC_UNUSED_SPEED_TRACKBAR, Qt::Horizontal,
                                          kSpeedTrackbarRect, QString());
    m_unusedFadeTrackbar->hide();
    m_unusedSpeedTrackbar->hide();
}

// The order matters: ranges come before the values that must fit them, setUp before showPanel,
// which reads the console's panel, and the timer after both.
bool CDmxTransmit::OnInitDialog() {
    setDialogIcon();
    for (std::size_t k = 0; k < console::kFaderCount; ++k) {
        ui::setRangeQuietly(m_faders[k], 0, kMaxChannelValue);
        ui::setValueQuietly(m_faders[k], 0);
        ui::setTextQuietly(m_valueBoxes[k], QStringLiteral("0"));
    }
    ui::setRangeQuietly(m_bank, 0, console::kMaxBankOffset);
    // Gives the console this dialog as its view; the destructor's detachView ends that tie.
    m_console.setUp(this);
    // The hidden trackbars take the range of the one they do not lie under,
    // as the template has them.
    for (QSlider* trackbar : {m_speed, m_unusedFadeTrackbar}) {
        ui::setRangeQuietly(trackbar, 0, console::kMaxChaseSpeed);
        trackbar->setPageStep(kTrackbarPageStep);
    }
    for (QSlider* trackbar : {m_fadeTime, m_unusedSpeedTrackbar}) {
        ui::setRangeQuietly(trackbar, 0, console::kMaxFadeTime);
        trackbar->setPageStep(kTrackbarPageStep);
    }
    showPanel();
    // Last, as everything the tick reads is set up by now.
    console::ConsoleStorage& storage = console::consoleStorage();
    // The tick captures the storage by reference and holds no pointer to the dialog, so the
    // storage must outlive the timer. The id is kept so that timerId() can hand it to whoever
    // stops the timer.
    m_timerId = m_startTickTimer(console::kConsoleTickPeriod,
                                 [&storage] { console::consoleTick(storage); });
    return true;
}

// Touches no widget, so it may be called from the tick's thread. The exchange merges bursts: of
// three calls made before the event loop gets its turn, the first emits and the other two find the
// flag set, and the single update shows the latest step.
void CDmxTransmit::stepNumberChanged() {
    if (!m_stepNumberQueued.exchange(true)) {
        emit stepAdvanced();
    }
}

void CDmxTransmit::OnFader(std::size_t column, int value) {
    // The cast loses nothing because OnInitDialog limits the faders to 0 to 255.
    m_console.setFader(column, static_cast<std::uint8_t>(value));
    ui::setTextQuietly(m_valueBoxes[column], QString::number(value));
}

// showBank reads the offset back from the console instead of using the argument, so the bar ends
// up where the console says the bank is.
void CDmxTransmit::OnBankScroll(int offset) {
    m_console.pageBank(offset);
    showBank();
}

void CDmxTransmit::OnStepSelector(int position) {
    // Copied before the move, since stepSelectorMoved may change the panel. While a chase plays,
    // moving the selector refreshes the panel alone and leaves the faders as they are.
    const bool selecting = !m_console.panel().playing;
    m_console.stepSelectorMoved(position);
    showPanel();
    if (selecting) {
        showBank();
    }
}

void CDmxTransmit::OnClean() {
    m_console.clean();
    showBank();
}

void CDmxTransmit::OnAll() {
    m_console.all();
    showBank();
}

void CDmxTransmit::OnStandAlone() {
    m_console.toggleStandAlone();
    showPanel();
}

// The faders keep what they show; insert and delete below also redraw the bank, as the values on
// display may be different afterwards.
void CDmxTransmit::OnRecordStep() {
    m_console.recordStep();
    showPanel();
}

void CDmxTransmit::OnInsertStep() {
    m_console.insertStep();
    showPanel();
    showBank();
}

void CDmxTransmit::OnDeleteStep() {
    m_console.deleteStep();
    showPanel();
    showBank();
}

void CDmxTransmit::OnCopy() {
    m_console.copyStep();
    showPanel();
}

void CDmxTransmit::OnPaste() {
    m_console.pasteStep();
    showBank();
}

void CDmxTransmit::OnRunStop() {
    m_console.runOrStop();
    showPanel();
    // Tested after the call, unlike in OnStepSelector, so it sees the new state: a stop redraws
    // the faders, a start does not.
    if (!m_console.panel().playing) {
        showBank();
    }
}

// showPanel then fetches the matching text from the console and sets the slider to the position
// the console holds. OnFadeTime works the same way.
void CDmxTransmit::OnSpeed(int position) {
    m_console.setChaseSpeed(position);
    showPanel();
}

void CDmxTransmit::OnFadeTime(int position) {
    m_console.setFadeTime(position);
    showPanel();
}

void CDmxTransmit::OnSave() {
    const QString file = m_chooseFile(this, QFileDialog::AcceptSave);
    if (file.isEmpty()) {
        return;
    }
    const console::ChaseFileStatus status = m_console.save(toPath(file));
    if (!status.ok()) {
        ui::showMessage(this, chaseFileFailure("save", file, status), QMessageBox::Warning);
        return;
    }
    // Reached on success alone, so after a failed or cancelled save the title still names the
    // earlier file.
    showChaseFileTitle(file);
}

void CDmxTransmit::OnOpen() {
    const QString file = m_chooseFile(this, QFileDialog::AcceptOpen);
    if (file.isEmpty()) {
        return;
    }
    // The callback lets the console ask before it goes on with a doubtful file. It captures the
    // local file name by reference, so it must be called before open returns.
    const console::ChaseFileStatus status = m_console.open(toPath(file), [this, &file] {
        return ui::askYesNo(this, QStringLiteral("\"%1\" does not look like a chase file. Open it "
                                                 "anyway?")
                                      .arg(QDir::toNativeSeparators(file)));
    });
    // Checked ahead of the general failure, so that a user who has just answered No gets no error
    // message on top.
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

// Strips just the last extension: "/shows/a.b.txt" gives "a.b", shown as "a.b.mqk".
void CDmxTransmit::showChaseFileTitle(const QString& path) {
    // The extension shown is always .mqk, whatever the file's own.
    setWindowTitle(QStringLiteral("DMX Console V1.1 - ") + QFileInfo(path).completeBaseName() +
                   QStringLiteral(".mqk"));
}

// Brings the controls in line with the console's panel and readout. It sets no fader values, so
// handlers that may change those call showBank too.
void CDmxTransmit::showPanel() {
    const console::ConsolePanel& panel = m_console.panel();
    for (QSlider* fader : m_faders) {
        fader->setEnabled(panel.faderBankEnabled);
    }
    m_bank->setEnabled(panel.faderBankEnabled);
    m_standAlone->setEnabled(panel.standAloneEnabled);
    m_standAlone->setText(panel.standAlone ? QStringLiteral("DMX Out")
                                           : QStringLiteral("Stand Alone"));
    m_clean->setEnabled(panel.cleanEnabled);
    m_all->setEnabled(panel.allEnabled);
    m_add->setEnabled(panel.addEnabled);
    m_add->setText(panel.addOverwrites ? QStringLiteral("Overwrite") : QStringLiteral("Add"));
    m_delete->setEnabled(panel.deleteEnabled);
    m_insert->setEnabled(panel.insertEnabled);
    m_copy->setEnabled(panel.copyEnabled);
    m_paste->setEnabled(panel.pasteEnabled);
    m_run->setEnabled(panel.runEnabled);
    m_run->setText(panel.playing ? QStringLiteral("Stop") : QStringLiteral("Run"));
    m_open->setEnabled(panel.openEnabled);
    m_save->setEnabled(panel.saveEnabled);
    m_stepSelector->setEnabled(panel.stepSelectorEnabled);
    // The range goes first because a slider clamps its value to the current range: going from
    // maximum 3 to 4 with position 4, the other order would leave the selector at 3.
    ui::setRangeQuietly(m_stepSelector, 0, panel.stepSelectorMaximum);
    ui::setValueQuietly(m_stepSelector, panel.stepSelectorPosition);
    m_speed->setEnabled(panel.speedEnabled);
    ui::setValueQuietly(m_speed, panel.speedPosition);
    m_speedText->setText(QString::fromStdString(panel.speedText));
    ui::setValueQuietly(m_fadeTime, panel.fadeTimePosition);
    m_fadeTimeText->setText(QString::fromStdString(panel.fadeTimeText));
    const console::ConsoleReadout readout = m_console.readout();
    m_totalSteps->setText(QString::number(readout.stepCount));
    // currentStep counts from 0 and the display from 1, so step 0 reads "1".
    m_stepNumber->setText(QString::number(readout.currentStep + 1));
}

void CDmxTransmit::showBank() {
    const console::ConsoleReadout readout = m_console.readout();
    const int offset = m_console.bankOffset();
    // A plain setValue would emit valueChanged, and OnBankScroll would call this method again from
    // within itself.
    ui::setValueQuietly(m_bank, offset);
    for (std::size_t k = 0; k < console::kFaderCount; ++k) {
        // With offset 10, column 0 shows channel 11 and column 31 channel 42. bankValues is
        // indexed by column, so the offset must not be added there.
        const int channel = offset + static_cast<int>(k) + 1;
        const int value = readout.bankValues[k];
        ui::setValueQuietly(m_faders[k], value);
        m_faders[k]->setAccessibleName(channelName(channel));
        ui::setTextQuietly(m_valueBoxes[k], QString::number(value));
        m_valueBoxes[k]->setAccessibleName(channelValueName(channel));
        m_channelLabels[k]->setText(QString::number(channel));
    }
}

void CDmxTransmit::showStepNumber() {
    // Cleared before the readout is taken. A step change after this point queues another update;
    // if the flag were cleared last, a change between reading and clearing would be dropped and
    // the label would stay behind.
    m_stepNumberQueued = false;
    m_stepNumber->setText(QString::number(m_console.readout().currentStep + 1));
}
