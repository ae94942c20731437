#pragma once

#include "dmx/universe.h"

namespace setup {

// A setup dialog's hold on the interface while its window is open: what it
// opens with, and the end of the setup frames once it goes, however it was
// closed, after its last tick.
class SetupSession {
public:
    enum class Opening {
        Idle,        // nothing until the user starts a run (the automatic setup)
        BlankFrame,  // the blank setup frame stands ready (the standard setup)
        OwnFrame,    // the dialog's run prepares its own frame (the manual setup)
    };

    explicit SetupSession(Opening opening);
    ~SetupSession();
    SetupSession(const SetupSession&) = delete;
    SetupSession& operator=(const SetupSession&) = delete;
};

}  // namespace setup
