#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dmx/interface_lock.h"

// One interface's handle in the library (parlec/parlec.h).
struct ParlecInterface;

namespace dmx {

// What an open tool's session does when the interface it drives goes away and
// comes back. Called on the thread that drives the interface (the program's
// main thread).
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

// Why an interface did not open.
enum class OpenOutcome { Opened, NotFound, StringsUnreadable, InUse };

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::NotFound;
    // For InUse: "the interface at /dev/hidraw3 is in use by ostrum-ola-bridge
    // (pid 4242); close it first", naming the other program where the system
    // tells who it is.
    std::string message;

    bool opened() const { return outcome == OpenOutcome::Opened; }
};

// The interface a tool drives: the library handle it sends on, whether the
// interface is lost just now, the tools' sessions that follow it, and what a
// refused transfer means. Every session is handed one, and sends on its
// handle only; none keeps a lost state of its own.
//
// While lost the handle stays as it was (its transfers fail and reach
// nothing); the return opens the new path on a handle of its own and tells the
// followers. Made, told and destroyed on one thread; a session's tick thread
// only sends on handle() while the session lets it run, and every session
// stops its tick while the interface is lost, so the handle never changes
// under a running tick.
class DrivenInterface {
public:
    DrivenInterface() = default;
    // Closes what it holds, with the stand-by the library sends on closing.
    ~DrivenInterface();
    DrivenInterface(const DrivenInterface&) = delete;
    DrivenInterface& operator=(const DrivenInterface&) = delete;

    // Takes the interface at `path` on a handle of its own, closing with
    // stand-by the one it held first, and holds it alone (InterfaceLock): one
    // another program holds is refused (InUse) before anything is sent to it.
    // On failure it holds nothing.
    OpenResult open(const std::string& path);
    // Stand-by, then closed; holds nothing afterwards.
    void close();

    // What the sessions send on; null while nothing is open (every transfer on
    // it then fails and sends nothing).
    ParlecInterface* handle() const { return handle_; }
    const std::string& path() const { return path_; }
    bool lost() const { return lost_; }

    // The interface went away: every follower is told, once.
    void loseInterface();
    // The interface that was lost is plugged in again at `path`: opened there
    // and every follower told it is back. Stays lost when it does not open
    // (not yet accessible, strings unreadable), so that the next arrival
    // tries again.
    OpenResult comeBack(const std::string& path);

    // A session's transfer was refused. While something says where the
    // interface is plugged in (setPresence), one no longer present is lost;
    // without it, a refusal is only a refusal.
    void transferRefused();
    using Presence = std::function<bool(const std::string& path)>;
    void setPresence(Presence plugged) { plugged_ = std::move(plugged); }

    // Told after the followers of each loss and return, for the program's own
    // display.
    void setChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }

    // While it lives, `follower` hears of the interface's loss and return. A
    // follower made while the interface is lost is told so at once.
    class Following {
    public:
        Following(DrivenInterface& interface, InterfaceFollower& follower);
        ~Following();
        Following(const Following&) = delete;
        Following& operator=(const Following&) = delete;

    private:
        DrivenInterface& interface_;
        InterfaceFollower& follower_;
    };

private:
    void tellFollowers(void (InterfaceFollower::*news)());
    OpenResult openHandle(const std::string& path);

    ParlecInterface* handle_ = nullptr;
    InterfaceLock lock_;
    std::string path_;
    bool lost_ = false;
    Presence plugged_;
    std::function<void()> changed_;
    std::vector<InterfaceFollower*> followers_;
};

}  // namespace dmx
