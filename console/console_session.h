#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "console/periodic_timer.h"
#include "dmx/held_interface.h"

namespace console {

// Starts the console's tick: a periodic timer by default; tests hand in their
// own and fire the tick themselves (returning no timer).
using TickTimerStarter = std::function<std::unique_ptr<PeriodicTimer>(
    std::chrono::milliseconds period, std::function<void()> tick)>;

// The real periodic timer.
std::unique_ptr<PeriodicTimer> startTickTimer(std::chrono::milliseconds period,
                                              std::function<void()> tick);

// What one opening of the console does to the interface, for its whole life:
// selects the console's transmit mode when it is made, owns the tick, and when
// it goes stops the tick and then puts the interface in stand-by, so that no
// frame follows the stand-by. While the interface is gone the tick stands
// still and nothing is sent; when it comes back, the console's output is put
// back into it (`restore`), one tick runs at once, so that the line has its
// frame again without waiting a period, and the tick starts again.
class ConsoleSession : public dmx::InterfaceFollower {
public:
    ConsoleSession();
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    void startTick(const TickTimerStarter& starter, std::chrono::milliseconds period,
                   std::function<void()> tick);
    // Returns once no tick runs any more; the stand-by still waits for the
    // session's end.
    void stopTick();

    // `restore` puts the console's mode and pages back into an interface that
    // came back; `shown` tells the window whether the interface is lost.
    void followInterface(std::function<void()> restore, std::function<void(bool lost)> shown);
    bool lost() const { return lost_; }

    void interfaceLost() override;
    void interfaceBack() override;

private:
    struct TickRecipe {
        TickTimerStarter starter;
        std::chrono::milliseconds period;
        std::function<void()> tick;
    };

    std::unique_ptr<PeriodicTimer> tick_;
    std::optional<TickRecipe> recipe_;  // how to start the tick again
    std::function<void()> restore_;
    std::function<void(bool)> shown_;
    bool lost_ = false;
    // Last, so that it is the first to go: no news reaches a session that is
    // half destroyed.
    dmx::FollowingTheInterface following_{*this};
};

}  // namespace console
