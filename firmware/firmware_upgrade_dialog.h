#pragma once

#include <QString>
#include <functional>

#include "firmware/upgrade_transfer.h"
#include "ui/template_dialog.h"

class QHideEvent;
class QLabel;
class QPushButton;
class QLineEdit;
class QProgressBar;
class QSlider;
class QTimer;

namespace firmware {

// The fixture firmware upgrade: loads a firmware file and sends it
// to every fixture on the line, paced by a 35 ms timer, with progress. The
// idle frame is on the line while no transfer runs.
class FirmwareUpgradeDialog : public ui::TemplateDialog {
    Q_OBJECT
public:
    // Asks the user for a firmware file: its path, or an empty string when the
    // user cancelled.
    using FileChooser = std::function<QString(QWidget* parent)>;

    static constexpr int kTransferTimerId = 1;

    explicit FirmwareUpgradeDialog(QWidget* parent = nullptr);
    ~FirmwareUpgradeDialog() override;

    // Replaces the file-open dialog that Open shows.
    void setFileChooser(FileChooser chooser);

public slots:
    // Timer ticks; ids other than the transfer timer's are not this dialog's.
    void onTick(int timerId);

protected:
    bool initialise() override;
    void hideEvent(QHideEvent* event) override;

private:
    void onOpenClicked();
    void onUpgradeClicked();
    void onSpeedChanged(int position);
    void showProgress();
    void finishTransfer();
    firmware::LoadResult loadKeepingTheWindowAlive(const QString& path);

    firmware::UpgradeTransfer transfer_;
    FileChooser chooseFile_;
    QLineEdit* pathEdit_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* speedValue_ = nullptr;
    QSlider* speedSlider_ = nullptr;
    QTimer* timer_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* upgradeButton_ = nullptr;
    // Set while a file is read; closing the dialog then stops the read.
    bool loading_ = false;
    bool stopLoading_ = false;
};

}  // namespace firmware
