#pragma once

#include <QFileDialog>
#include <QString>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>

#include "console/console_session.h"
#include "console/dmx_console.h"
#include "ui/fixed_layout_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;

namespace console {

// The DMX console: 32 faders paged over the universe, the chase
// step store, playback on the console tick, and chase files.
class ConsoleDialog : public ui::FixedLayoutDialog {
    Q_OBJECT
public:
    // Returns the chosen file, or an empty text when the user cancelled.
    using FileChooser = std::function<QString(QWidget* owner, QFileDialog::AcceptMode mode)>;

    // Opens the console on the storage that outlives it: selects the
    // console's transmit mode; destroying the dialog stops its tick and puts
    // the interface in stand-by.
    ConsoleDialog(dmx::DrivenInterface& interface, console::ConsoleStorage& storage,
                  QWidget* parent = nullptr);
    ~ConsoleDialog() override;

    // How set-up starts the tick (a periodic timer by default) and how Save
    // and Open ask for a file (a file dialog by default).
    void setTickTimerStarter(console::TickTimerStarter starter) {
        startTickTimer_ = std::move(starter);
    }
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    // Opens a chase file as Open does with the file chosen, with the same
    // question and messages: for a file the program was started with.
    void openChaseFile(const QString& file);

signals:
    // Emitted on the tick's thread, delivered on the dialog's: the tick never
    // waits for the dialog.
    void stepAdvanced();
    // Emitted on the tick's thread when the interface refused the output page.
    void pageRefused();

protected:
    bool initialise() override;

private:
    // On the tick's thread: hands the step number over and returns at once.
    void stepNumberChanged();
    void pageRefusedOnTick();
    void showInterfaceState(bool lost);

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

    // First, so that the mode is selected before the console sends anything
    // and the stand-by goes out after everything else.
    console::ConsoleSession session_;
    console::DmxConsole console_;
    console::TickTimerStarter startTickTimer_;
    FileChooser chooseFile_;
    // One step-number update waits at most: a dialog thread that is held up
    // does not collect a queue of them.
    std::atomic<bool> stepNumberQueued_{false};
    std::atomic<bool> refusalQueued_{false};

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
