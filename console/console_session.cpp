#include "console/console_session.h"

#include "console/console_output.h"
#include "parlec/parlec.h"

namespace console {

std::unique_ptr<PeriodicTimer> startTickTimer(std::chrono::milliseconds period,
                                              std::function<void()> tick) {
    return std::make_unique<PeriodicTimer>(period, std::move(tick));
}

ConsoleSession::ConsoleSession() {
    if (!lost_) {
        selectConsoleOutput();
    }
}

ConsoleSession::~ConsoleSession() {
    stopTick();
    // A gone interface is sent nothing; the one that comes back is in
    // stand-by already.
    if (!lost_) {
        ParlecStandBy();
    }
}

void ConsoleSession::startTick(const TickTimerStarter& starter, std::chrono::milliseconds period,
                               std::function<void()> tick) {
    recipe_ = TickRecipe{starter, period, std::move(tick)};
    if (!lost_) {
        tick_ = starter(period, recipe_->tick);
    }
}

void ConsoleSession::stopTick() {
    tick_.reset();
    recipe_.reset();
}

void ConsoleSession::followInterface(std::function<void()> restore,
                                     std::function<void(bool lost)> shown) {
    restore_ = std::move(restore);
    shown_ = std::move(shown);
    if (lost_ && shown_) {
        shown_(true);
    }
}

void ConsoleSession::interfaceLost() {
    lost_ = true;
    // Stopped, not dropped: the recipe starts it again once the interface is back.
    tick_.reset();
    if (shown_) {
        shown_(true);
    }
}

void ConsoleSession::interfaceBack() {
    lost_ = false;
    if (restore_) {
        restore_();
    } else {
        selectConsoleOutput();
    }
    if (recipe_) {
        // The first frame goes out now, not a period later when the timer's
        // first tick would come: no tick runs at this point to race it.
        recipe_->tick();
        tick_ = recipe_->starter(recipe_->period, recipe_->tick);
    }
    if (shown_) {
        shown_(false);
    }
}

}  // namespace console
