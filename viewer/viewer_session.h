#pragma once

#include "viewer/viewer_state.h"

namespace viewer {

// The viewer's hold on the interface while its window is open: the receive
// mode with the info reply selected from the start, what it last showed, and
// stand-by once it goes, after its last poll.
class ViewerSession {
public:
    ViewerSession();
    ~ViewerSession();
    ViewerSession(const ViewerSession&) = delete;
    ViewerSession& operator=(const ViewerSession&) = delete;

    // One poll of the interface: the texts that changed.
    DisplayWrites poll() { return state_.tick(); }

private:
    ViewerState state_;
};

}  // namespace viewer
