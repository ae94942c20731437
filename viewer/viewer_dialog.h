#pragma once

#include <QLineEdit>
#include <QTimer>
#include <array>

#include "ui/template_dialog.h"
#include "viewer/viewer_state.h"

namespace viewer {

// The DMX viewer: four figures of the signal the interface
// receives and the values of its first 128 channels, polled by its poll timer, a
// one-shot that each tick re-arms.
class ViewerDialog : public ui::TemplateDialog {
    Q_OBJECT
public:
    explicit ViewerDialog(QWidget* parent = nullptr);

    // One poll: asks the interface for the next reply, shows what changed and
    // re-arms the timer.
    void onTick();

public slots:
    void done(int result) override;

protected:
    bool initialise() override;

private:
    void buildFigures();
    void buildChannelBoxes();
    void apply(const viewer::DisplayWrites& writes);

    viewer::ViewerState state_;
    QTimer* timer_;  // the poll timer (object name "timer1"); stopped when the dialog goes
    std::array<QLineEdit*, viewer::kFigureCount> figureEdits_{};
    std::array<QLineEdit*, viewer::kShownChannelCount> channelBoxes_{};
};

}  // namespace viewer
