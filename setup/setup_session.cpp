/*
 * Keeps a setup dialog's frame in the interface from opening to closing, across a loss in between.
 * The blank frame is loaded at construction and again on each return, and the destructor ends the
 * output unless the interface is gone.
 */
#include "setup/setup_session.h"

#include "setup/setup_frames.h"

namespace setup {

namespace {

void loadBlankFrame() {
    // Nothing uses the buffer once it is in the interface.
    dmx::UniverseBuffer universe{};
    prepareBlankSetupFrame(universe);
}

}  // namespace

SetupSession::SetupSession(Opening opening) : opening_(opening) {
    if (opening_ == Opening::BlankFrame && !lost_) {
        loadBlankFrame();
    }
}

SetupSession::~SetupSession() {
    if (!lost_) {
        endSetupOutput();
    }
}

void SetupSession::followInterface(std::function<void()> restartFrame,
                                   std::function<void(bool lost)> shown) {
    restartFrame_ = std::move(restartFrame);
    shown_ = std::move(shown);
    // A loss that came before the window subscribed is passed on now.
    if (lost_ && shown_) {
        shown_(true);
    }
}

void SetupSession::interfaceLost() {
    lost_ = true;
    if (shown_) {
        shown_(true);
    }
}

void SetupSession::interfaceBack() {
    lost_ = false;
    if (opening_ == Opening::BlankFrame) {
        loadBlankFrame();
    }
    // Comes after the blank frame, which zeroes all channels and would wipe the run's frame.
    if (restartFrame_) {
        restartFrame_();
    }
    if (shown_) {
        shown_(false);
    }
}

}  // namespace setup
