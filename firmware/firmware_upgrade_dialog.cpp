#include "firmware/firmware_upgrade_dialog.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <utility>
#include <variant>

#include "firmware/firmware_image.h"
#include "firmware/firmware_upgrade_ids.h"
#include "ui/control_table.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/quiet_update.h"
#include "ui/title_note.h"

namespace {

constexpr int kDialogWidth = 319;
constexpr int kDialogHeight = 68;

using ui::ControlKind;

constexpr ui::ControlRow kControls[] = {
    {ControlKind::Button, firmware::kOpen, "Open", {7, 7, 50, 14}},
    {ControlKind::Edit, firmware::kFilePath, "", {64, 7, 248, 14}, "Firmware File"},
    {ControlKind::Button, firmware::kUpgrade, "Upgrade", {7, 27, 50, 14}},
    {ControlKind::ProgressBar, firmware::kProgress, "", {64, 27, 248, 14}, "Progress"},
    {ControlKind::Label, ui::kNoId, "Speed", {7, 49, 26, 8}},
    {ControlKind::ValueLabel, firmware::kSpeedValue, "", {36, 49, 20, 8}, "Speed"},
    {ControlKind::HorizontalSlider, firmware::kSpeedSlider, "", {64, 46, 248, 15}, "Speed"},
};

constexpr char kNoFileMessage[] = "Upgrade file no specify!";
// The leading spaces belong to the message.
constexpr char kFinishMessage[] = "    Firmware upgrade finish!";
// Said in the title, so that no message box stands in the way.
constexpr char kCutNote[] = "the upgrade did not finish: press Upgrade to start it again";
constexpr char kCutWhileLostNote[] =
    "interface unplugged: the upgrade did not finish and must be started again";
constexpr char kFileFilter[] = "Lighting Firmware Files (*.ekl *.mqv)";
constexpr char kDefaultSuffix[] = "mqv";

QString chooseFirmwareFile(QWidget* parent) {
    return ui::chooseFile(parent, QFileDialog::AcceptOpen, {QString::fromLatin1(kFileFilter)},
                          QString::fromLatin1(kDefaultSuffix));
}

}  // namespace

firmware::FirmwareUpgradeDialog::FirmwareUpgradeDialog(dmx::DrivenInterface& interface,
                                                       QWidget* parent,
                                                       const ui::TickSourceMaker& makeTicks)
    : FixedLayoutDialog(QStringLiteral("Firmware Upgrade V1.0"), kDialogWidth, kDialogHeight,
                        parent),
      session_(interface),
      chooseFile_(chooseFirmwareFile),
      ticks_(makeTicks()) {
    const ui::BuiltControls built = ui::buildControls(*this, kControls);
    auto* open = built.at<QPushButton>(kOpen);
    openButton_ = open;
    pathEdit_ = built.at<QLineEdit>(kFilePath);
    auto* upgrade = built.at<QPushButton>(kUpgrade);
    upgradeButton_ = upgrade;
    progress_ = built.at<QProgressBar>(kProgress);
    progress_->hide();
    speedValue_ = built.at<QLabel>(kSpeedValue);
    speedSlider_ = built.at<QSlider>(kSpeedSlider);

    ticks_->setHandler([this] { onTick(); });

    connect(open, &QPushButton::clicked, this, &firmware::FirmwareUpgradeDialog::onOpenClicked);
    connect(upgrade, &QPushButton::clicked, this,
            &firmware::FirmwareUpgradeDialog::onUpgradeClicked);
    connect(speedSlider_, &QSlider::valueChanged, this,
            &firmware::FirmwareUpgradeDialog::onSpeedChanged);
    session_.onInterfaceChange([this] { showInterfaceState(); });
    showInterfaceState();
}

firmware::FirmwareUpgradeDialog::~FirmwareUpgradeDialog() {
    ticks_->stop();
    // A read still in flight (the window was closed during it) ends before
    // the dialog does; its end notice is then never delivered.
    load_.reset();
}

void firmware::FirmwareUpgradeDialog::setFileChooser(FileChooser chooser) {
    chooseFile_ = std::move(chooser);
}

void firmware::FirmwareUpgradeDialog::setFileReader(dmx::FileReader reader) {
    readFile_ = std::move(reader);
}

bool firmware::FirmwareUpgradeDialog::initialise() {
    setDialogIcon();
    ui::setRangeQuietly(speedSlider_, firmware::kSliderFirstPosition,
                        firmware::kSliderLastPosition);
    ui::setValueQuietly(speedSlider_, firmware::kSliderFirstPosition);
    onSpeedChanged(firmware::kSliderFirstPosition);
    ticks_->start(firmware::kTickPeriod);
    return true;
}

void firmware::FirmwareUpgradeDialog::onOpenClicked() {
    const QString path = chooseFile_(this);
    if (!path.isEmpty()) {
        ui::setTextQuietly(pathEdit_, QDir::toNativeSeparators(path));
    }
}

void firmware::FirmwareUpgradeDialog::onUpgradeClicked() {
    const QString path = pathEdit_->text();
    if (path.isEmpty()) {
        ui::showMessage(this, QString::fromLatin1(kNoFileMessage));
        return;
    }
    // The running transfer keeps its image until the new file has passed every
    // check: a refused file leaves it running.
    firmware::LoadResult loaded = loadKeepingTheWindowAlive(path);
    if (const auto* error = std::get_if<firmware::LoadError>(&loaded);
        error != nullptr && error->kind == firmware::LoadError::Kind::Stopped) {
        return;  // the dialog is closing
    }
    if (const auto* error = std::get_if<firmware::LoadError>(&loaded)) {
        ui::showMessage(this, QString::fromLocal8Bit(firmware::describe(*error)));
        return;
    }
    // The interface went while the file was read.
    if (session_.lost()) {
        return;
    }
    session_.start(std::get<firmware::FirmwareImage>(std::move(loaded)));
    showInterfaceState();
    showProgress();
    progress_->show();
}

// The file is read on a thread of its own, so that however long one read
// takes (a large file, a slow or stalled file system) the window goes on: it
// redraws, the transfer timer ticks, and closing it (by hand, or on a signal)
// stops the read at once, with nothing of the file sent. Open and Upgrade
// wait until the read is over.
firmware::LoadResult firmware::FirmwareUpgradeDialog::loadKeepingTheWindowAlive(
    const QString& path) {
    loading_ = true;
    openButton_->setEnabled(false);
    upgradeButton_->setEnabled(false);
    load_.reset();  // one closed before finished its read long ago: Upgrade was pressed again
    loadStopped_ = false;
    // The loading thread only wakes this thread's event loop when it is over:
    // a call that is thread-safe and hands nothing across.
    QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance(thread());
    load_ = std::make_unique<firmware::BackgroundLoad>(QFile::encodeName(path).toStdString(),
                                                       readFile_, [events] { events->wakeUp(); });
    while (!load_->over() && !loadStopped_) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::optional<firmware::LoadResult> loaded;
    if (!loadStopped_) {
        loaded = load_->take();
        load_.reset();
    }
    openButton_->setEnabled(true);
    upgradeButton_->setEnabled(!session_.lost());
    loading_ = false;
    if (!loaded.has_value()) {
        // Closed during the read: it ends after the read in flight.
        return firmware::LoadError{firmware::LoadError::Kind::Stopped, path.toStdString(),
                                   "The load was stopped."};
    }
    return std::move(*loaded);
}

void firmware::FirmwareUpgradeDialog::hideEvent(QHideEvent* event) {
    if (loading_) {
        loadStopped_ = true;
        load_->stop();
    }
    FixedLayoutDialog::hideEvent(event);
}

void firmware::FirmwareUpgradeDialog::onTick() {
    switch (session_.tick()) {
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

void firmware::FirmwareUpgradeDialog::onSpeedChanged(int position) {
    speedValue_->setText(QString::number(firmware::shownSpeedForSliderPosition(position)));
    session_.transfer().setSpeed(firmware::slotTicksForSliderPosition(position));
}

void firmware::FirmwareUpgradeDialog::showProgress() {
    const firmware::ProgressBarScale scale =
        firmware::scaleForProgressBar(session_.transfer().progress());
    progress_->setRange(0, scale.maximum);
    progress_->setValue(scale.value);
}

// While the interface is gone, Upgrade waits for it; the chosen file, the
// speed and Open stay as they are.
void firmware::FirmwareUpgradeDialog::showInterfaceState() {
    QString note;
    if (session_.lost()) {
        note = session_.cut() ? QString::fromLatin1(kCutWhileLostNote) : ui::interfaceLostNote();
    } else if (session_.cut()) {
        note = QString::fromLatin1(kCutNote);
    }
    ui::setTitleNote(*this, note);
    if (!loading_) {
        upgradeButton_->setEnabled(!session_.lost());
    }
    if (session_.cut()) {
        progress_->hide();
    }
}

void firmware::FirmwareUpgradeDialog::finishTransfer() {
    // Ticks go on while the message is shown; the idle frame is already loaded,
    // so they only send it again.
    ui::showMessageAfterTick(this, QString::fromLatin1(kFinishMessage), [this] {
        // A transfer started before the message came up keeps its progress.
        if (!session_.transfer().running()) {
            progress_->hide();
        }
    });
}
