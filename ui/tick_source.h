#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace ui {

// What paces a window's ticks: a window timer in the program, a source the
// test fires by hand in tests. Ticks reach the handler on the window's thread.
class TickSource {
public:
    virtual ~TickSource() = default;

    void setHandler(std::function<void()> tick) { tick_ = std::move(tick); }

    // Ticks every `period` from now on, until stop(); a new start replaces the
    // last one, its period counted afresh.
    virtual void start(std::chrono::milliseconds period) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual std::chrono::milliseconds period() const = 0;

protected:
    void fire() {
        if (tick_) {
            tick_();
        }
    }

private:
    std::function<void()> tick_;
};

using TickSourceMaker = std::function<std::unique_ptr<TickSource>()>;

// The real one: a window timer.
std::unique_ptr<TickSource> makeWindowTimer();

}  // namespace ui
