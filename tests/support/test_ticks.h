#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "ui/tick_source.h"

namespace testing_support {

// Hands the dialogs a test opens tick sources that tick only when the test
// fires them, and keeps track of them for as long as they live.
class TestTicks {
public:
    TestTicks();
    ~TestTicks();
    TestTicks(const TestTicks&) = delete;
    TestTicks& operator=(const TestTicks&) = delete;

    // For a dialog's constructor.
    ui::TickSourceMaker maker() const;

    // Fires the source made last, as its window timer would, `times` times,
    // each followed by what the tick queued. A stopped source does not tick,
    // nor one whose previous tick is still running. Returns the ticks that
    // reached the dialog.
    int fire(int times = 1) const;

    // The state of the source made last; a source gone counts as stopped.
    bool running() const;
    std::chrono::milliseconds period() const;

    struct Board;

private:
    std::shared_ptr<Board> board_;
};

}  // namespace testing_support
