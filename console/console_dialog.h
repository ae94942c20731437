#pragma once

#include <QFileDialog>
#include <QString>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>

#include "console/dmx_console.h"
#include "console/periodic_timer.h"
#include "ui/template_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;

namespace console {

// The DMX console: 32 faders paged over the universe, the chase
// step store, playback on the console tick, and chase files.
class ConsoleDialog : public ui::TemplateDialog, private console::StepNumberView {
    Q_OBJECT
public:
    using TickTimerStarter = std::function<console::PeriodicTimerId(
        std::chrono::milliseconds period, std::function<void()> tick)>;
    // Returns the chosen file, or an empty text when the user cancelled.
    using FileChooser = std::function<QString(QWidget* owner, QFileDialog::AcceptMode mode)>;

    explicit ConsoleDialog(QWidget* parent = nullptr);
    ~ConsoleDialog() override;

    // Id of the console tick's periodic timer, 0 when none was started. The
    // main menu stops that timer after the console has closed.
    console::PeriodicTimerId timerId() const { return timerId_; }

    // How set-up starts the tick (a periodic timer by default) and how Save
    // and Open ask for a file (a file dialog by default).
    void setTickTimerStarter(TickTimerStarter starter) { startTickTimer_ = std::move(starter); }
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

signals:
    // Emitted on the tick's thread, delivered on the dialog's: the tick never
    // waits for the dialog.
    void stepAdvanced();

protected:
    bool initialise() override;

private:
    void stepNumberChanged() override;

    void buildFaderBank();
    void buildButtons();
    void buildChaseControls();

    void onFaderMoved(std::size_t column, int value);
    void onBankScrolled(int offset);
    void onStepSelectorMoved(int position);
    void onCleanClicked();
    void onAllClicked();
    void onStandAloneClicked();
    void onRecordStepClicked();
    void onInsertStepClicked();
    void onDeleteStepClicked();
    void onCopyClicked();
    void onPasteClicked();
    void onRunStopClicked();
    void onSpeedChanged(int position);
    void onFadeTimeChanged(int position);
    void onSaveClicked();
    void onOpenClicked();

    void showPanel();
    void showBank();
    void showStepNumber();
    void showChaseFileTitle(const QString& path);

    console::DmxConsole console_;
    console::PeriodicTimerId timerId_ = console::kNoPeriodicTimer;
    TickTimerStarter startTickTimer_;
    FileChooser chooseFile_;
    // One step-number update waits at most: a dialog thread that is held up
    // does not collect a queue of them.
    std::atomic<bool> stepNumberQueued_{false};

    std::array<QSlider*, console::kFaderCount> faders_{};
    std::array<QLineEdit*, console::kFaderCount> valueBoxes_{};
    std::array<QLabel*, console::kFaderCount> channelLabels_{};
    QScrollBar* bank_ = nullptr;
    QPushButton* standAlone_ = nullptr;
    QPushButton* clean_ = nullptr;
    QPushButton* all_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* insert_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* paste_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* totalSteps_ = nullptr;
    QLabel* stepNumber_ = nullptr;
    QLabel* speedText_ = nullptr;
    QLabel* fadeTimeText_ = nullptr;
    QScrollBar* stepSelector_ = nullptr;
    QSlider* speed_ = nullptr;
    QSlider* fadeTime_ = nullptr;
};

}  // namespace console
