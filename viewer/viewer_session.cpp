/*
 * Gates the polling on the interface's presence: while it is lost, neither a poll nor the closing
 * stand-by reaches it.
 */
#include "viewer/viewer_session.h"

#include "parlec/parlec.h"
#include "viewer/viewer_input.h"

namespace viewer {

ViewerSession::ViewerSession() {
    // following_ is constructed before this body, so a loss reported during that is already in
    // lost_.
    if (!lost_) {
        selectViewerInput();
    }
}

ViewerSession::~ViewerSession() {
    if (!lost_) {
        ParlecStandBy();
    }
}

DisplayWrites ViewerSession::poll() {
    if (lost_) {
        return {};
    }
    DisplayWrites writes = state_.tick();
    if (state_.refused()) {
        dmx::noteRefusedTransfer();
    }
    return writes;
}

void ViewerSession::interfaceLost() {
    lost_ = true;
    if (shown_) {
        shown_(true);
    }
}

void ViewerSession::interfaceBack() {
    lost_ = false;
    selectViewerInput();
    if (shown_) {
        shown_(false);
    }
}

}  // namespace viewer
