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

// The fixture firmware upgrade (dialog 131): loads a firmware file and sends it
// to every fixture on the line, paced by a 35 ms timer, with progress. The
// idle frame is on the line while no transfer runs.
class CFirmwareUpgrade : public ui::TemplateDialog {
    Q_OBJECT
public:
    // Asks the user for a firmware file: its path, or an empty string when the
    // user cancelled.
    using FileChooser = std::function<QString(QWidget* parent)>;

    static constexpr int kTransferTimerId = 1;

    explicit CFirmwareUpgrade(QWidget* parent = nullptr);
    ~CFirmwareUpgrade() override;

    // Replaces the file-open dialog that Open shows.
    void setFileChooser(FileChooser chooser);

public slots:
    // Timer ticks; ids other than the transfer timer's are not this dialog's.
    void OnTimer(int nIDEvent);

protected:
    bool OnInitDialog() override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnOpen();
    void OnUpgrade();
    void OnHScroll(int position);
    void showProgress();
    void finishTransfer();
    firmware::LoadResult loadKeepingTheWindowAlive(const QString& path);

    firmware::UpgradeTransfer m_transfer;
    FileChooser m_chooseFile;
    QLineEdit* m_pathEdit = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_speedValue = nullptr;
    QSlider* m_speedSlider = nullptr;
    QTimer* m_timer = nullptr;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_upgradeButton = nullptr;
    // Set while a file is read; closing the dialog then stops the read.
    bool m_loading = false;
    bool m_stopLoading = false;
};
