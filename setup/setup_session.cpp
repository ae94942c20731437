#include "setup/setup_session.h"

#include "setup/setup_frames.h"

namespace setup {

namespace {

void loadBlankFrame(ParlecInterface* interface) {
    // Nothing uses the buffer once it is in the interface.
    dmx::UniverseBuffer universe{};
    prepareBlankSetupFrame(interface, universe);
}

}  // namespace

SetupSession::SetupSession(dmx::DrivenInterface& interface, Opening opening)
    : interface_(interface), opening_(opening) {
    if (opening_ == Opening::BlankFrame && !lost()) {
        loadBlankFrame(interface_.handle());
    }
}

SetupSession::~SetupSession() {
    if (!lost()) {
        endSetupOutput(interface_.handle());
    }
}

void SetupSession::followInterface(std::function<void()> restartFrame,
                                   std::function<void(bool lost)> shown) {
    restartFrame_ = std::move(restartFrame);
    shown_ = std::move(shown);
    if (lost() && shown_) {
        shown_(true);
    }
}

void SetupSession::interfaceLost() {
    if (shown_) {
        shown_(true);
    }
}

void SetupSession::interfaceBack() {
    if (opening_ == Opening::BlankFrame) {
        loadBlankFrame(interface_.handle());
    }
    if (restartFrame_) {
        restartFrame_();
    }
    if (shown_) {
        shown_(false);
    }
}

}  // namespace setup
