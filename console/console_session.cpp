#include "console/console_session.h"

#include "console/console_output.h"
#include "console/console_tick.h"
#include "parlec/parlec.h"

namespace console {

std::unique_ptr<PeriodicTimer> startTickTimer(std::chrono::milliseconds period,
                                              std::function<void()> tick) {
    return std::make_unique<PeriodicTimer>(period, std::move(tick));
}

ConsoleSession::ConsoleSession(dmx::DrivenInterface& interface, ConsoleStorage& storage)
    : interface_(interface), storage_(storage) {
    if (!lost()) {
        selectConsoleOutput(interface_.handle());
    }
}

ConsoleSession::~ConsoleSession() {
    stopTick();
    // A gone interface is sent nothing; the one that comes back is in
    // stand-by already.
    if (!lost()) {
        ParlecInterfaceStandBy(interface_.handle());
    }
}

void ConsoleSession::startTick(const TickTimerStarter& starter, std::chrono::milliseconds period,
                               TickNews news) {
    auto tick = [this, news = std::move(news)] {
        const TickOutcome outcome = runConsoleTick(storage_, interface_.handle());
        if (outcome.moved && news.stepMoved) {
            news.stepMoved();
        }
        if (!outcome.sent && news.pageRefused) {
            news.pageRefused();
        }
    };
    recipe_ = TickRecipe{starter, period, std::move(tick)};
    if (!lost()) {
        tick_ = starter(period, recipe_->tick);
    }
}

void ConsoleSession::stopTick() {
    tick_.reset();
    // With no recipe left, interfaceBack() starts no tick.
    recipe_.reset();
}

void ConsoleSession::channelMoved(std::size_t index, std::uint8_t value) {
    // A gone interface gets the whole universe when it is back.
    if (index >= kChaseChannelCount && !lost()) {
        ParlecInterfaceTransmitSetChannelValue(interface_.handle(),
                                               static_cast<std::int32_t>(index), value);
    }
}

void ConsoleSession::universeChanged(const dmx::UniverseBuffer& universe) {
    if (!lost()) {
        dmx::sendUniversePages(interface_.handle(), universe);
    }
}

void ConsoleSession::standAloneChanged(bool standAlone) {
    standAlone_ = standAlone;
    if (lost()) {
        return;  // the interface comes back in stand-by, and the return follows the button
    }
    if (standAlone_) {
        ParlecInterfaceStandBy(interface_.handle());
    } else if (imageEmpty_) {
        restoreOutput();
    } else {
        selectConsoleOutput(interface_.handle());
    }
}

void ConsoleSession::pageRefused() {
    interface_.transferRefused();
}

void ConsoleSession::onInterfaceChange(std::function<void(bool lost)> shown) {
    shown_ = std::move(shown);
    if (lost() && shown_) {
        shown_(true);
    }
}

void ConsoleSession::interfaceLost() {
    // Stopped, not dropped: the recipe starts it again once the interface is back.
    tick_.reset();
    if (shown_) {
        shown_(true);
    }
}

void ConsoleSession::interfaceBack() {
    if (standAlone_) {
        imageEmpty_ = true;
    } else {
        restoreOutput();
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

// The interface came back empty and in stand-by: the console's mode, then all
// four pages.
void ConsoleSession::restoreOutput() {
    imageEmpty_ = false;
    selectConsoleOutput(interface_.handle());
    dmx::UniverseBuffer pages;
    {
        std::lock_guard lock(storage_.mutex);
        pages = storage_.state.universe;
    }
    dmx::sendUniversePages(interface_.handle(), pages);
}

}  // namespace console
