/*
 * Builds the upgrade dialog and drives a transfer from one repeating timer. Upgrade loads and
 * checks the chosen file, hands the image to the transfer, and from then on the answer to each
 * timer tick decides whether the progress bar moves or the finish message comes up. OnInitDialog
 * sets the speed, opens the transfer and starts the timer, so no tick arrives before it has run.
 * Loading happens on the window's own thread and handles events between chunks, so ticks and
 * closing can come in the middle of OnUpgrade.
 */
#include "firmware/firmware_upgrade.h"

#include <QCoreApplication>
#include <QFile>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <utility>
#include <variant>

#include "firmware/firmware_image.h"
#include "ui/controls.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/quiet_update.h"

namespace {

// The size leaves a margin of 7 around the controls: the widest rows end at 64 + 248 = 312, the
// slider at 46 + 15 = 61.
constexpr int kWidthDu = 319;
constexpr int kHeightDu = 68;

constexpr int IDC_OPEN = 1000;
constexpr int IDC_UPGRADE = 1001;
constexpr int IDC_SPEED_SLIDER = 1004;
constexpr int IDC_FILE_PATH = 1005;
constexpr int IDC_PROGRESS = 1272;
constexpr int IDC_SPEED_VALUE = 1273;

constexpr char kNoFileMessage[] = "Upgrade file no specify!";
// The leading spaces belong to the message.
constexpr char kFinishMessage[] = "    Firmware upgrade finish!";
constexpr char kFileFilter[] = "Lighting Firmware Files (*.ekl *.mqv)";
constexpr char kDefaultSuffix[] = "mqv";

QString chooseFirmwareFile(QWidget* parent) {
    return ui::chooseFile(parent, QFileDialog::AcceptOpen, {QString::fromLatin1(kFileFilter)},
                          QString::fromLatin1(kDefaultSuffix));
}

}  // namespace

CFirmwareUpgrade::CFirmwareUpgrade(QWidget* parent)
    : TemplateDialog(QStringLiteral("Firmware Upgrade V1.0"), kWidthDu, kHeightDu, parent),
      m_chooseFile(chooseFirmwareFile) {
    QPushButton* open = ui::addButton(*this, IDC_OPEN, QStringLiteral("Open"), {7, 7, 50, 14});
    m_openButton = open;
    m_pathEdit = ui::addEdit(*this, IDC_FILE_PATH, {64, 7, 248, 14},
                             QStringLiteral("Firmware File"), ui::EditKind::Text);
    QPushButton* upgrade =
        ui::addButton(*this, IDC_UPGRADE, QStringLiteral("Upgrade"), {7, 27, 50, 14});
    m_upgradeButton = upgrade;
    m_progress =
        ui::addProgressBar(*this, IDC_PROGRESS, {64, 27, 248, 14}, QStringLiteral("Progress"));
    m_progress->hide();
    ui::addLabel(*this, QStringLiteral("Speed"), {7, 49, 26, 8});
    m_speedValue = ui::addValueLabel(*this, IDC_SPEED_VALUE, QString(), {36, 49, 20, 8},
                                     QStringLiteral("Speed"));
    m_speedSlider = ui::addSlider(*this, IDC_SPEED_SLIDER, Qt::Horizontal, {64, 46, 248, 15},
                                  QStringLiteral("Speed"));

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("timer%1").arg(kTransferTimerId));
    m_timer->setInterval(firmware::kTickPeriod);

    connect(open, &QPushButton::clicked, this, &CFirmwareUpgrade::OnOpen);
    connect(upgrade, &QPushButton::clicked, this, &CFirmwareUpgrade::OnUpgrade);
    connect(m_speedSlider, &QSlider::valueChanged, this, &CFirmwareUpgrade::OnHScroll);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(kTransferTimerId); });
}

CFirmwareUpgrade::~CFirmwareUpgrade() {
    // The timer is a child object that the base class deletes after m_transfer is gone, so it is
    // stopped by hand first; no tick can then reach a closed transfer.
    m_timer->stop();
    m_transfer.close();
}

void CFirmwareUpgrade::setFileChooser(FileChooser chooser) {
    m_chooseFile = std::move(chooser);
}

bool CFirmwareUpgrade::OnInitDialog() {
    setDialogIcon();
    ui::setRangeQuietly(m_speedSlider, firmware::kSliderFirstPosition,
                        firmware::kSliderLastPosition);
    ui::setValueQuietly(m_speedSlider, firmware::kSliderFirstPosition);
    // Called directly so that the label and the transfer's speed match the slider from the start,
    // whether or not setting its position sent a signal.
    OnHScroll(firmware::kSliderFirstPosition);
    m_transfer.open();
    m_timer->start();
    return true;
}

void CFirmwareUpgrade::OnOpen() {
    const QString path = m_chooseFile(this);
    // An empty path means the user cancelled, and the path already entered stays.
    if (!path.isEmpty()) {
        ui::setTextQuietly(m_pathEdit, path);
    }
}

void CFirmwareUpgrade::OnUpgrade() {
    const QString path = m_pathEdit->text();
    if (path.isEmpty()) {
        ui::showMessage(this, QString::fromLatin1(kNoFileMessage));
        return;
    }
    // The running transfer keeps its image until the new file has passed every
    // check: a refused file leaves it running.
    firmware::LoadResult loaded = loadKeepingTheWindowAlive(path);
    // A stopped load is a LoadError too, so it is sorted out before the general case, which would
    // put a message box over a closing dialog.
    if (const auto* error = std::get_if<firmware::LoadError>(&loaded);
        error != nullptr && error->kind == firmware::LoadError::Kind::Stopped) {
        return;  // the dialog is closing
    }
    if (const auto* error = std::get_if<firmware::LoadError>(&loaded)) {
        ui::showMessage(this, QString::fromLocal8Bit(firmware::describe(*error)));
        return;
    }
    // Both error cases have returned, so the variant holds an image here. It is moved out, as an
    // image cannot be copied.
    m_transfer.start(std::get<firmware::FirmwareImage>(std::move(loaded)));
    // Range and value are set before the bar appears, so it does not come up with the numbers of
    // an earlier transfer.
    showProgress();
    m_progress->show();
}

// A large file takes a while to read. Between its chunks the window goes on:
// it redraws, the transfer timer ticks, and closing it (by hand, or on a
// signal) stops the read. Open and Upgrade wait until the read is over.
firmware::LoadResult CFirmwareUpgrade::loadKeepingTheWindowAlive(const QString& path) {
    m_loading = true;
    // Cleared for each load; a stop left over from an earlier one would end this one after its
    // first chunk.
    m_stopLoading = false;
    // Event handling during the read could deliver another click, and OnUpgrade would then start a
    // second load inside the first.
    m_openButton->setEnabled(false);
    m_upgradeButton->setEnabled(false);
    firmware::LoadResult loaded =
        firmware::loadFirmwareFile(QFile::encodeName(path).toStdString(), [this] {
            // Events come before the answer, so a close handled in this pass stops the read at
            // this same chunk.
            QCoreApplication::processEvents();
            return m_stopLoading;
        });
    m_openButton->setEnabled(true);
    m_upgradeButton->setEnabled(true);
    m_loading = false;
    return loaded;
}

void CFirmwareUpgrade::hideEvent(QHideEvent* event) {
    if (m_loading) {
        // Just leaves a request: the load ends when its callback next returns, and OnUpgrade then
        // returns without a message.
        m_stopLoading = true;
    }
    TemplateDialog::hideEvent(event);
}

void CFirmwareUpgrade::OnTimer(int nIDEvent) {
    if (nIDEvent != kTransferTimerId) {
        return;
    }
    switch (m_transfer.tick()) {
        case firmware::TickResult::NextFrame:
            showProgress();
            break;
        case firmware::TickResult::Finished:
            finishTransfer();
            break;
        case firmware::TickResult::Idle:
        case firmware::TickResult::InSlot:
            break;
    }
}

void CFirmwareUpgrade::OnHScroll(int position) {
    m_speedValue->setText(QString::number(firmware::shownSpeedForSliderPosition(position)));
    m_transfer.setSpeed(firmware::slotTicksForSliderPosition(position));
}

void CFirmwareUpgrade::showProgress() {
    const firmware::ProgressBarScale scale = firmware::scaleForProgressBar(m_transfer.progress());
    // The range goes first because QProgressBar ignores a value outside its current range.
    m_progress->setRange(0, scale.maximum);
    m_progress->setValue(scale.value);
}

void CFirmwareUpgrade::finishTransfer() {
    // Ticks go on while the message is shown; the idle frame is already loaded,
    // so they only send it again.
    ui::showMessage(this, QString::fromLatin1(kFinishMessage));
    // A new transfer cannot have started meanwhile: the message is modal.
    m_progress->hide();
}
