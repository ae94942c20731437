/*
 * Ties the display state to the interface's presence: requests go out only while it is there, and
 * input selection is repeated on its return.
 */
#include "viewer/viewer_session.h"

#include "parlec/parlec.h"
#include "viewer/viewer_input.h"

namespace viewer {

ViewerSession::ViewerSession(dmx::DrivenInterface& interface) : interface_(interface) {
    if (!lost()) {
        selectViewerInput(interface_.handle());
    }
}

ViewerSession::~ViewerSession() {
    if (!lost()) {
        ParlecInterfaceStandBy(interface_.handle());
    }
}

DisplayWrites ViewerSession::poll() {
    if (lost()) {
        return {};
    }
    DisplayWrites writes = state_.tick(interface_.handle());
    if (state_.refused()) {
        interface_.transferRefused();
    }
    return writes;
}

void ViewerSession::interfaceLost() {
    if (shown_) {
        shown_(true);
    }
}

void ViewerSession::interfaceBack() {
    // Selected before the window hears of the return. state_ is kept, so later polls write only
    // what differs from the boxes.
    selectViewerInput(interface_.handle());
    if (shown_) {
        shown_(false);
    }
}

}  // namespace viewer
