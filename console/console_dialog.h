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

// The DMX console (dialog 129): 32 faders paged over the universe, the chase
// step store, playback on the console tick, and chase files.
class CDmxTransmit : public ui::TemplateDialog, private console::StepNumberView {
    Q_OBJECT
public:
    using TickTimerStarter = std::function<console::PeriodicTimerId(
        std::chrono::milliseconds period, std::function<void()> tick)>;
    // Returns the chosen file, or an empty text when the user cancelled.
    using FileChooser = std::function<QString(QWidget* owner, QFileDialog::AcceptMode mode)>;

    explicit CDmxTransmit(QWidget* parent = nullptr);
    ~CDmxTransmit() override;

    // Id of the console tick's periodic timer, 0 when none was started. The
    // main menu stops that timer after the console has closed.
    console::PeriodicTimerId timerId() const { return m_timerId; }

    // How set-up starts the tick (a periodic timer by default) and how Save
    // and Open ask for a file (a file dialog by default).
    void setTickTimerStarter(TickTimerStarter starter) { m_startTickTimer = std::move(starter); }
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

signals:
    // Emitted on the tick's thread, delivered on the dialog's: the tick never
    // waits for the dialog.
    void stepAdvanced();

protected:
    bool OnInitDialog() override;

private:
    void stepNumberChanged() override;

    void buildFaderBank();
    void buildButtons();
    void buildChaseControls();
    QPushButton* addCommand(int id, const QString& caption, const ui::DialogRect& rect,
                            void (CDmxTransmit::*handler)());

    void OnFader(std::size_t column, int value);
    void OnBankScroll(int offset);
    void OnStepSelector(int position);
    void OnClean();
    void OnAll();
    void OnStandAlone();
    void OnRecordStep();
    void OnInsertStep();
    void OnDeleteStep();
    void OnCopy();
    void OnPaste();
    void OnRunStop();
    void OnSpeed(int position);
    void OnFadeTime(int position);
    void OnSave();
    void OnOpen();

    void showPanel();
    void showBank();
    void showStepNumber();
    void showChaseFileTitle(const QString& path);

    console::DmxConsole m_console;
    console::PeriodicTimerId m_timerId = console::kNoPeriodicTimer;
    TickTimerStarter m_startTickTimer;
    FileChooser m_chooseFile;
    // One step-number update waits at most: a dialog thread that is held up
    // does not collect a queue of them.
    std::atomic<bool> m_stepNumberQueued{false};

    std::array<QSlider*, console::kFaderCount> m_faders{};
    std::array<QLineEdit*, console::kFaderCount> m_valueBoxes{};
    std::array<QLabel*, console::kFaderCount> m_channelLabels{};
    QScrollBar* m_bank = nullptr;
    QPushButton* m_standAlone = nullptr;
    QPushButton* m_clean = nullptr;
    QPushButton* m_all = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_insert = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_paste = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_totalSteps = nullptr;
    QLabel* m_stepNumber = nullptr;
    QLabel* m_speedText = nullptr;
    QLabel* m_fadeTimeText = nullptr;
    QScrollBar* m_stepSelector = nullptr;
    QSlider* m_speed = nullptr;
    QSlider* m_fadeTime = nullptr;
    QSlider* m_unusedFadeTrackbar = nullptr;
    QSlider* m_unusedSpeedTrackbar = nullptr;
};
