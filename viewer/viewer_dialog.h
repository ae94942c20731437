#pragma once

#include <QLineEdit>
#include <array>
#include <memory>

#include "ui/fixed_layout_dialog.h"
#include "ui/tick_source.h"
#include "viewer/viewer_session.h"

namespace viewer {

// The DMX viewer: four figures of the signal the interface
// receives and the values of its first 128 channels, polled by its poll ticks,
// which each poll re-arms.
class ViewerDialog : public ui::FixedLayoutDialog {
    Q_OBJECT
public:
    explicit ViewerDialog(dmx::DrivenInterface& interface, QWidget* parent = nullptr,
                          const ui::TickSourceMaker& makeTicks = ui::makeWindowTimer);

public slots:
    void done(int result) override;

protected:
    bool initialise() override;

private:
    void buildFigures();
    void buildChannelBoxes();
    void apply(const viewer::DisplayWrites& writes);
    // One poll: asks the interface for the next reply, shows what changed and
    // re-arms the ticks.
    void onTick();

    // Before the ticks, so that they stop before the session's stand-by.
    viewer::ViewerSession session_;
    std::unique_ptr<ui::TickSource> ticks_;  // the poll ticks; stopped when the dialog goes
    std::array<QLineEdit*, viewer::kFigureCount> figureEdits_{};
    std::array<QLineEdit*, viewer::kShownChannelCount> channelBoxes_{};
};

}  // namespace viewer
