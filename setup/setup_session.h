#pragma once

#include <functional>

#include "dmx/driven_interface.h"
#include "dmx/universe.h"

namespace setup {

// A setup dialog's hold on the interface while its window is open: what it
// opens with, and the end of the setup frames once it goes, however it was
// closed, after its last tick. While the interface is gone the dialog's ticks
// send nothing; when it is back, the dialog's frame is put into it afresh.
class SetupSession : public dmx::InterfaceFollower {
public:
    enum class Opening {
        Idle,        // nothing until the user starts a run (the automatic setup)
        BlankFrame,  // the blank setup frame stands ready (the standard setup)
        OwnFrame,    // the dialog's run prepares its own frame (the manual setup)
    };

    SetupSession(dmx::DrivenInterface& interface, Opening opening);
    ~SetupSession();
    SetupSession(const SetupSession&) = delete;
    SetupSession& operator=(const SetupSession&) = delete;

    dmx::DrivenInterface& interface() { return interface_; }
    bool lost() const { return interface_.lost(); }
    // `restartFrame` puts the dialog's run's frame back into an interface that
    // came back (the blank frame of the standard setup needs none); `shown`
    // tells the window whether the interface is lost.
    void followInterface(std::function<void()> restartFrame, std::function<void(bool lost)> shown);

    void interfaceLost() override;
    void interfaceBack() override;

private:
    dmx::DrivenInterface& interface_;
    Opening opening_;
    std::function<void()> restartFrame_;
    std::function<void(bool)> shown_;
    // Last, so that it is the first to go.
    dmx::DrivenInterface::Following following_{interface_, *this};
};

}  // namespace setup
