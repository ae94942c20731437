#include "console/console_session.h"

#include "console/console_output.h"
#include "parlec/parlec.h"

namespace console {

std::unique_ptr<PeriodicTimer> startTickTimer(std::chrono::milliseconds period,
                                              std::function<void()> tick) {
    return std::make_unique<PeriodicTimer>(period, std::move(tick));
}

ConsoleSession::ConsoleSession() {
    selectConsoleOutput();
}

ConsoleSession::~ConsoleSession() {
    stopTick();
    ParlecStandBy();
}

void ConsoleSession::startTick(const TickTimerStarter& starter, std::chrono::milliseconds period,
                               std::function<void()> tick) {
    tick_ = starter(period, std::move(tick));
}

void ConsoleSession::stopTick() {
    tick_.reset();
}

}  // namespace console
