#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "dmx/file_reader.h"
#include "firmware/background_load.h"
#include "firmware/upgrade_session.h"
#include "ui/fixed_layout_dialog.h"
#include "ui/tick_source.h"

class QHideEvent;
class QLabel;
class QPushButton;
class QLineEdit;
class QProgressBar;
class QSlider;

namespace firmware {

// The fixture firmware upgrade: loads a firmware file and sends it
// to every fixture on the line, paced by a 35 ms timer, with progress. The
// idle frame is on the line while no transfer runs.
class FirmwareUpgradeDialog : public ui::FixedLayoutDialog {
    Q_OBJECT
public:
    // Asks the user for a firmware file: its path, or an empty string when the
    // user cancelled.
    using FileChooser = std::function<QString(QWidget* parent)>;

    explicit FirmwareUpgradeDialog(dmx::DrivenInterface& interface, QWidget* parent = nullptr,
                                   const ui::TickSourceMaker& makeTicks = ui::makeWindowTimer);
    ~FirmwareUpgradeDialog() override;

    // Replaces the file-open dialog that Open shows.
    void setFileChooser(FileChooser chooser);
    // Replaces what reads the firmware file (the system's reader).
    void setFileReader(dmx::FileReader reader);

protected:
    bool initialise() override;
    void hideEvent(QHideEvent* event) override;

private:
    void onOpenClicked();
    void onUpgradeClicked();
    void onSpeedChanged(int position);
    void onTick();
    void showProgress();
    void finishTransfer();
    void showInterfaceState();
    firmware::LoadResult loadKeepingTheWindowAlive(const QString& path);

    // Before the ticks, so that they stop before the session's stand-by.
    firmware::UpgradeSession session_;
    FileChooser chooseFile_;
    QLineEdit* pathEdit_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* speedValue_ = nullptr;
    QSlider* speedSlider_ = nullptr;
    std::unique_ptr<ui::TickSource> ticks_;
    QPushButton* openButton_ = nullptr;
    QPushButton* upgradeButton_ = nullptr;
    dmx::FileReader readFile_ = dmx::readRegularFile;
    // Set while a file is read; closing the dialog then stops the read.
    bool loading_ = false;
    bool loadStopped_ = false;
    // Last, so that its thread has ended before anything else goes.
    std::unique_ptr<firmware::BackgroundLoad> load_;
};

}  // namespace firmware
