/*
 * Implements the tick source with a repeating QTimer, whose timeouts go to the handler set in the
 * base class.
 */
#include "ui/tick_source.h"

#include <QTimer>

namespace ui {

namespace {

class WindowTimer : public TickSource {
public:
    WindowTimer() {
        // The timer is both sender and context, so the connection that captures this ends with the
        // member.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { fire(); });
    }

    void start(std::chrono::milliseconds period) override { timer_.start(period); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    std::chrono::milliseconds period() const override { return timer_.intervalAsDuration(); }

private:
    QTimer timer_;
};

}  // namespace

std::unique_ptr<TickSource> makeWindowTimer() {
    return std::make_unique<WindowTimer>();
}

}  // namespace ui
