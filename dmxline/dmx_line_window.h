#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "dmxline/line_monitor.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace dmxline {

class SlotGrid;

// The DMX line of the virtual interface, beside the main menu of
// ostrum-virtual: the interface's state, the frames per second it puts on the
// line, the last frame's slots and what they say, and the DMX input that the
// viewer receives. A few redraws a second; it reads the interface only, but
// for its "Plugged in" switch, which pulls the interface's cable and plugs it
// in again.
class DmxLineWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRefreshPeriod{250};

    explicit DmxLineWindow(std::shared_ptr<sim::VirtualDmxInterface> device,
                           QWidget* parent = nullptr);

    // Shows the interface as it is now; the timer calls it.
    void refresh();

private:
    void showInputChoice();
    void chooseInput(int index);
    void plugIn(bool plugged);

    std::shared_ptr<sim::VirtualDmxInterface> device_;
    LineMonitor monitor_;
    QTimer refreshTimer_;
    QLabel* mode_ = nullptr;
    QLabel* framesPerSecond_ = nullptr;
    QLabel* frameHeading_ = nullptr;
    SlotGrid* grid_ = nullptr;
    QLabel* description_ = nullptr;
    QComboBox* inputChoice_ = nullptr;
    QLabel* inputFigures_ = nullptr;
    QCheckBox* pluggedIn_ = nullptr;
};

}  // namespace dmxline
