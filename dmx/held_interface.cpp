/*
 * Follows one interface through unplugging and return, and tells the open sessions. Removals and
 * refused transfers lead to becomeLost(), a matching arrival to comeBack(), a deliberate change to
 * switchTo(). Each sets the state first, then tells the followers, then the change listener. The
 * lock covers the follower list and the held pointer, not the held object's own state, which
 * belongs to the main thread.
 */
#include "dmx/held_interface.h"

#include <algorithm>
#include <mutex>

#include "dmx/interface_ids.h"
#include "parlec/parlec.h"

namespace dmx {

namespace {

// The program's one held interface and the open tools' sessions that follow
// it. Both are made and told on the main thread; the lock keeps a follower
// leaving from another thread (a test's) from tearing the list.
struct Followers {
    std::mutex mutex;
    std::vector<InterfaceFollower*> list;
    HeldInterface* held = nullptr;
};

Followers& followers() {
    static Followers shared;
    return shared;
}

// A copy, so that callbacks run without the lock: a follower that registers or leaves inside one
// would otherwise deadlock on it.
std::vector<InterfaceFollower*> currentFollowers() {
    std::lock_guard lock(followers().mutex);
    return followers().list;
}

HeldInterface* currentHeld() {
    std::lock_guard lock(followers().mutex);
    return followers().held;
}

}  // namespace

FollowingTheInterface::FollowingTheInterface(InterfaceFollower& follower) : follower_(follower) {
    {
        std::lock_guard lock(followers().mutex);
        followers().list.push_back(&follower_);
    }
    // Asked after the lock is released, since interfaceLost() takes the same one.
    if (interfaceLost()) {
        follower_.interfaceLost();
    }
}

FollowingTheInterface::~FollowingTheInterface() {
    std::lock_guard lock(followers().mutex);
    std::erase(followers().list, &follower_);
}

bool interfaceLost() {
    const HeldInterface* held = currentHeld();
    return held != nullptr && held->lost();
}

void noteRefusedTransfer() {
    if (HeldInterface* held = currentHeld()) {
        held->transferRefused();
    }
}

bool openOnDefaultHandle(const std::string& path) {
    return ParlecOpenPath(path.c_str()) == PARLEC_OPEN_OK;
}

HeldInterface::HeldInterface(const InterfaceWatch& watch, PathOpener open)
    : watch_(watch), open_(std::move(open)) {
    std::lock_guard lock(followers().mutex);
    followers().held = this;
}

HeldInterface::~HeldInterface() {
    std::lock_guard lock(followers().mutex);
    // A newer object may have registered since; its entry must stay.
    if (followers().held == this) {
        followers().held = nullptr;
    }
}

void HeldInterface::hold(InterfaceIdentity identity) {
    held_ = std::move(identity);
    lost_ = false;
}

bool HeldInterface::switchTo(const InterfaceIdentity& identity) {
    // Opened before anything changes, so a failure leaves the held interface and its lost state as
    // they were.
    if (!open_(identity.path)) {
        return false;
    }
    // Read before hold() clears it. Followers hear interfaceBack() only after a loss; a switch
    // between two present interfaces reaches the change listener alone.
    const bool wasLost = lost_;
    hold(identity);
    if (wasLost) {
        for (InterfaceFollower* follower : currentFollowers()) {
            follower->interfaceBack();
        }
    }
    if (changed_) {
        changed_();
    }
    return true;
}

void HeldInterface::handle(const InterfaceEvent& event) {
    if (!held_) {
        return;
    }
    switch (event.kind) {
        case InterfaceEventKind::Removed:
            // A removal names the path it went from; a replug is a new path, so
            // an old removal never undoes the return.
            if (!lost_ && event.identity.path == held_->path) {
                becomeLost();
            }
            break;
        case InterfaceEventKind::Arrived:
            if (lost_ && event.identity.sameInterfaceAs(*held_)) {
                comeBack(event.identity);
            }
            break;
    }
}

void HeldInterface::handle(const std::vector<InterfaceEvent>& events) {
    for (const InterfaceEvent& event : events) {
        handle(event);
    }
}

void HeldInterface::transferRefused() {
    // A transfer can fail for other reasons, so the loss counts only once the held path is gone
    // from the watch's list. held_ is tested first because plugged() reads it.
    if (held_ && !lost_ && !plugged()) {
        becomeLost();
    }
}

bool HeldInterface::plugged() const {
    const std::vector<InterfaceIdentity> now = watch_.present();
    return std::any_of(now.begin(), now.end(),
                       [this](const InterfaceIdentity& one) { return one.path == held_->path; });
}

void HeldInterface::becomeLost() {
    // Set before the callbacks, so that interfaceLost() is already true in them and another
    // refused transfer does not report the loss twice.
    lost_ = true;
    for (InterfaceFollower* follower : currentFollowers()) {
        follower->interfaceLost();
    }
    if (changed_) {
        changed_();
    }
}

void HeldInterface::comeBack(const InterfaceIdentity& arrived) {
    // Not opened (not yet accessible, strings unreadable): it stays lost, and
    // the next arrival of it is tried again.
    if (!open_(arrived.path)) {
        return;
    }
    // Takes over the new path, which later removals are compared with.
    held_ = arrived;
    lost_ = false;
    for (InterfaceFollower* follower : currentFollowers()) {
        follower->interfaceBack();
    }
    if (changed_) {
        changed_();
    }
}

std::string describeInterface(const InterfaceIdentity& identity) {
    // Product "X", port "1-2" and serial "0042" give "X, USB port 1-2, serial 0042"; an empty
    // serial is left out.
    std::string text = identity.product.empty() ? "USB-DMX512 interface" : identity.product;
    if (identity.productId == kKp30ProductId) {
        text += " KP-30";
    }
    text += identity.port.empty() ? ", USB port unknown" : ", USB port " + identity.port;
    if (!identity.serial.empty()) {
        text += ", serial " + identity.serial;
    }
    return text;
}

}  // namespace dmx
