#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "console/console_storage.h"
#include "console/periodic_timer.h"
#include "dmx/driven_interface.h"

namespace console {

// Starts the console's tick: a periodic timer by default; tests hand in their
// own and fire the tick themselves (returning no timer).
using TickTimerStarter = std::function<std::unique_ptr<PeriodicTimer>(
    std::chrono::milliseconds period, std::function<void()> tick)>;

// The real periodic timer.
std::unique_ptr<PeriodicTimer> startTickTimer(std::chrono::milliseconds period,
                                              std::function<void()> tick);

// What the tick tells its owner, on the tick's thread: the owner hands it
// over to its own thread and returns at once.
struct TickNews {
    std::function<void()> stepMoved;    // the chase moved to another step
    std::function<void()> pageRefused;  // the interface refused the output page
};

// What one opening of the console does to the interface, for its whole life,
// and the one route of the console's output: selects the console's transmit
// mode when it is made, decides what each tick and each change of the
// console sends, and when it goes stops the tick and then puts the interface
// in stand-by, so that no frame follows the stand-by. While the interface is
// gone the tick stands still and nothing is sent; when it comes back, the
// console's mode and all four pages are put back into it (or, while Stand
// Alone has given the line to the fixtures, as soon as DMX Out takes it back),
// one tick runs at once, so that the line has its frame again without waiting
// a period, and the tick starts again.
class ConsoleSession : public dmx::InterfaceFollower {
public:
    ConsoleSession(dmx::DrivenInterface& interface, ConsoleStorage& storage);
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    void startTick(const TickTimerStarter& starter, std::chrono::milliseconds period,
                   TickNews news);
    // Returns once no tick runs any more; the stand-by still waits for the
    // session's end.
    void stopTick();

    // A fader set universe channel `index` (0-based) to `value`: the chase
    // channels go out with the next tick's output page, the others at once.
    void channelMoved(std::size_t index, std::uint8_t value);
    // The whole universe changed (set-up, Clean, All): all four pages.
    void universeChanged(const dmx::UniverseBuffer& universe);
    // Stand Alone gives the line to the fixtures (stand-by); DMX Out takes
    // it back.
    void standAloneChanged(bool standAlone);
    // On the session's own thread, for a page the tick saw refused.
    void pageRefused();

    // Tells the window whether the interface is lost.
    void onInterfaceChange(std::function<void(bool lost)> shown);
    bool lost() const { return interface_.lost(); }

    void interfaceLost() override;
    void interfaceBack() override;

private:
    struct TickRecipe {
        TickTimerStarter starter;
        std::chrono::milliseconds period;
        std::function<void()> tick;
    };

    void restoreOutput();

    dmx::DrivenInterface& interface_;
    ConsoleStorage& storage_;
    std::unique_ptr<PeriodicTimer> tick_;
    std::optional<TickRecipe> recipe_;  // how to start the tick again
    std::function<void(bool)> shown_;
    bool standAlone_ = false;
    // The interface came back in stand-by during Stand Alone: its frame image
    // is empty until DMX Out puts the pages back.
    bool imageEmpty_ = false;
    // Last, so that it is the first to go: no news reaches a session that is
    // half destroyed.
    dmx::DrivenInterface::Following following_{interface_, *this};
};

}  // namespace console
