#pragma once

#include <memory>

#include "app/thread_check.h"

namespace app {

// Qt paints a large area with helper threads from its global pool and waits
// for them; a helper that cannot be made never comes, and the window would
// wait for it for good. So the helpers are made once, with small stacks, and
// kept for the whole run: no tool's paint ever needs a new thread.
//
// They are made once the main menu is on the screen, and before any tool
// opens: at ordinary scales the start-up message and the menu paint nothing
// Qt spreads over helpers (plain fills, text, small buttons), and the menu
// then does not wait for the system to make and schedule each new thread in
// turn.
class PaintingThreads {
public:
    // Checks that the system makes a thread at all, without waiting for it;
    // once it has, a later start in the same process does not check again.
    PaintingThreads();
    ~PaintingThreads();
    PaintingThreads(const PaintingThreads&) = delete;
    PaintingThreads& operator=(const PaintingThreads&) = delete;

    // False, after saying why on standard error, when the system refused the
    // check's thread: the program then ends before it shows anything. False
    // too once make() has failed.
    bool allowed() const { return allowed_; }
    // Makes the helpers; once they run, later calls do nothing. False, after
    // saying why on standard error, when the system refused one: the program
    // then ends instead of hanging at a paint.
    bool make();

private:
    std::unique_ptr<ThreadCheck> check_;
    bool allowed_ = true;
};

// Whether the helpers run (for the rest of the process).
bool paintingThreadsRunning();

}  // namespace app
