/*
 * Keeps one interface open under an exclusive lock and passes its loss and return on to the
 * registered sessions. Opening and coming back share one path: close what is held, lock the new
 * path, then open the library handle. A refused transfer becomes a loss only when the presence
 * check says the path is gone; the lost flag then makes sure followers hear of it once, until a
 * return clears it.
 */
#include "dmx/driven_interface.h"

#include <algorithm>
#include <utility>

#include "parlec/parlec.h"

namespace dmx {

namespace {

OpenOutcome outcomeOf(std::int32_t result) {
    return result == PARLEC_OPEN_STRINGS_UNREADABLE ? OpenOutcome::StringsUnreadable
                                                    : OpenOutcome::NotFound;
}

}  // namespace

DrivenInterface::~DrivenInterface() {
    close();
}

OpenResult DrivenInterface::open(const std::string& path) {
    const OpenResult result = openHandle(path);
    // A failed open leaves the lost flag as it was.
    if (result.opened()) {
        lost_ = false;
    }
    return result;
}

void DrivenInterface::close() {
    ParlecInterfaceClose(handle_);
    handle_ = nullptr;
    // After the stand-by: the next program finds the interface quiet.
    lock_.release();
    path_.clear();
}

OpenResult DrivenInterface::openHandle(const std::string& path) {
    close();
    LockAttempt attempt = lockInterface(path);
    if (attempt.refused) {
        return {OpenOutcome::InUse, inUseMessage(path, attempt.holder)};
    }
    std::int32_t result = PARLEC_OPEN_NOT_FOUND;
    ParlecInterface* opened = ParlecInterfaceOpen(path.c_str(), &result);
    if (opened == nullptr) {
        return {outcomeOf(result), {}};
    }
    // Members are set only once the library has opened, so a failure leaves them as close() did.
    handle_ = opened;
    lock_ = std::move(attempt.lock);
    path_ = path;
    return {OpenOutcome::Opened, {}};
}

void DrivenInterface::loseInterface() {
    if (lost_) {
        return;
    }
    // Set before anyone is told, so a transfer refused during the news does not announce the loss
    // again.
    lost_ = true;
    tellFollowers(&InterfaceFollower::interfaceLost);
}

void DrivenInterface::tellFollowers(void (InterfaceFollower::*news)()) {
    // A copy: a follower may stop following while it is told.
    const std::vector<InterfaceFollower*> followers = followers_;
    for (InterfaceFollower* follower : followers) {
        (follower->*news)();
    }
    if (changed_) {
        changed_();
    }
}

OpenResult DrivenInterface::comeBack(const std::string& path) {
    const OpenResult result = openHandle(path);
    if (!result.opened()) {
        return result;
    }
    // Cleared before the followers run, so they already see lost() as false; if nothing was lost,
    // nobody is told.
    if (std::exchange(lost_, false)) {
        tellFollowers(&InterfaceFollower::interfaceBack);
    }
    return result;
}

void DrivenInterface::transferRefused() {
    if (!lost_ && handle_ != nullptr && plugged_ && !plugged_(path_)) {
        loseInterface();
    }
}

DrivenInterface::Following::Following(DrivenInterface& interface, InterfaceFollower& follower)
    : interface_(interface), follower_(follower) {
    interface_.followers_.push_back(&follower_);
    if (interface_.lost()) {
        follower_.interfaceLost();
    }
}

DrivenInterface::Following::~Following() {
    // Removes every entry for this follower, so registering one twice would end both with the
    // first destroyed.
    std::erase(interface_.followers_, &follower_);
}

}  // namespace dmx
