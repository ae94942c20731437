#pragma once

#include <functional>

#include "dmx/driven_interface.h"
#include "viewer/viewer_state.h"

namespace viewer {

// The viewer's hold on the interface while its window is open: the receive
// mode with the info reply selected from the start, what it last showed, and
// stand-by once it goes, after its last poll. While the interface is gone its
// polls ask nothing and the boxes keep what they show; when it is back, the
// receive mode is selected again and the polls go on.
class ViewerSession : public dmx::InterfaceFollower {
public:
    explicit ViewerSession(dmx::DrivenInterface& interface);
    ~ViewerSession();
    ViewerSession(const ViewerSession&) = delete;
    ViewerSession& operator=(const ViewerSession&) = delete;

    // One poll of the interface: the texts that changed.
    DisplayWrites poll();

    bool lost() const { return interface_.lost(); }
    // Tells the window whether the interface is lost.
    void onInterfaceChange(std::function<void(bool lost)> shown) { shown_ = std::move(shown); }

    void interfaceLost() override;
    void interfaceBack() override;

private:
    dmx::DrivenInterface& interface_;
    ViewerState state_;
    std::function<void(bool)> shown_;
    // Last, so that it is the first to go.
    dmx::DrivenInterface::Following following_{interface_, *this};
};

}  // namespace viewer
