#pragma once

#include <QLineEdit>
#include <QTimer>
#include <array>

#include "ui/template_dialog.h"
#include "viewer/viewer_state.h"

// The DMX viewer (dialog 130): four figures of the signal the interface
// receives and the values of its first 128 channels, polled by timer 1, a
// one-shot that each tick re-arms.
class CDmxRecorder : public ui::TemplateDialog {
    Q_OBJECT
public:
    explicit CDmxRecorder(QWidget* parent = nullptr);

    // Timer 1: asks the interface for the next reply, shows what changed and
    // re-arms the timer.
    void OnTimer();

public slots:
    void done(int result) override;

protected:
    bool OnInitDialog() override;

private:
    void buildFigures();
    void buildChannelBoxes();
    void apply(const viewer::DisplayWrites& writes);

    viewer::ViewerState m_state;
    QTimer* m_timer;  // timer 1 (object name "timer1"); stopped when the dialog goes
    std::array<QLineEdit*, viewer::kFigureCount> m_figureEdits{};
    std::array<QLineEdit*, viewer::kShownChannelCount> m_channelBoxes{};
};
