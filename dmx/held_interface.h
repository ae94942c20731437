#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dmx/interface_watch.h"

namespace dmx {

// What an open tool's session does when the interface the program holds goes
// away and comes back. Called on the program's main thread.
class InterfaceFollower {
public:
    // The interface is gone: stop sending, keep everything else.
    virtual void interfaceLost() = 0;
    // The same interface is open again (on a new path), in stand-by and with an
    // empty frame image, as after a power loss: put back what the tool had
    // put into it and go on.
    virtual void interfaceBack() = 0;

protected:
    ~InterfaceFollower() = default;
};

// While it lives, `follower` hears of the held interface's loss and return.
// A follower made while the interface is lost is told so at once.
class FollowingTheInterface {
public:
    explicit FollowingTheInterface(InterfaceFollower& follower);
    ~FollowingTheInterface();
    FollowingTheInterface(const FollowingTheInterface&) = delete;
    FollowingTheInterface& operator=(const FollowingTheInterface&) = delete;

private:
    InterfaceFollower& follower_;
};

// Whether the interface the program holds is lost just now. False when the
// program follows no interface at all.
bool interfaceLost();

// A tool's transfer was refused: the held interface looks whether it is still
// plugged in, and counts it lost when it is not. Does nothing when the program
// follows no interface.
void noteRefusedTransfer();

// How the held interface opens a path: the library's default handle, which
// the tools drive, takes the interface there. Returns whether it opened.
using PathOpener = std::function<bool(const std::string& path)>;
bool openOnDefaultHandle(const std::string& path);

// The interface the program holds on its default handle, followed as it goes
// and comes: a removal of it (or a refused transfer while it is no longer
// plugged in) makes it lost, and every follower is told; the same interface
// arriving again is opened on its new path, and every follower is told it is
// back. A different interface that arrives is never taken by itself; only
// switchTo() takes one. At most one lives at a time: the program's.
class HeldInterface {
public:
    explicit HeldInterface(const InterfaceWatch& watch, PathOpener open = openOnDefaultHandle);
    ~HeldInterface();
    HeldInterface(const HeldInterface&) = delete;
    HeldInterface& operator=(const HeldInterface&) = delete;

    // The interface found at start-up, already open on the default handle.
    void hold(InterfaceIdentity identity);
    // Opens `identity` on the default handle in place of the held one; false,
    // with nothing changed, when it did not open.
    bool switchTo(const InterfaceIdentity& identity);

    bool holds() const { return held_.has_value(); }
    // Valid while holds().
    const InterfaceIdentity& identity() const { return *held_; }
    bool lost() const { return lost_; }

    // The interfaces plugged in now, in the search's order.
    std::vector<InterfaceIdentity> present() const { return watch_.present(); }

    // The watch's events, oldest first.
    void handle(const InterfaceEvent& event);
    void handle(const std::vector<InterfaceEvent>& events);
    void transferRefused();

    // Told after the followers of each change, for the program's own display.
    void setChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }

private:
    void becomeLost();
    void comeBack(const InterfaceIdentity& arrived);
    bool plugged() const;

    const InterfaceWatch& watch_;
    PathOpener open_;
    std::optional<InterfaceIdentity> held_;
    bool lost_ = false;
    std::function<void()> changed_;
};

// "KP-30 at USB port 1-2, serial 0042": how the window menu names an interface.
std::string describeInterface(const InterfaceIdentity& identity);

}  // namespace dmx
