/*
 * Gets real-time scheduling for the thread that calls obtainTickScheduling() and records how that
 * went. The thread asks the system directly first and turns to the broker only when that is
 * refused. The outcome is then checked against the policy the kernel reports, printed to stderr
 * and kept for lastTickScheduling(). A broker or a replacement for the direct request has to be
 * set before the thread asks, as a later one counts only for the next call.
 */
#include "console/tick_scheduling.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

namespace console {

namespace {

// The mutex guards the other three members. An empty `direct` means the built-in request, an empty
// `broker` means there is no second way, and `last` stays empty until a first attempt has
// finished.
struct SchedulingWays {
    std::mutex mutex;
    RealTimeBroker broker;
    DirectRealTimeRequest direct;
    std::optional<TickSchedulingReport> last;
};

// Made on first use, so a setter may run during static initialisation; C++ makes that first use by
// several threads at once construct it just once.
SchedulingWays& ways() {
    static SchedulingWays instance;
    return instance;
}

int requestFifoDirectly() {
    sched_param param{};
    param.sched_priority = kTickRealTimePriority;
    // Children do not inherit it. Process id 0 names the calling thread.
    return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0 ? 0 : errno;
}

std::string directRefusal(int error) {
    if (error == EPERM) {
        return "the system refused SCHED_FIFO (this user has no real-time limit, ulimit -r)";
    }
    return std::string("the system refused SCHED_FIFO (") + std::strerror(error) + ")";
}

struct HeldPolicy {
    int policy = SCHED_OTHER;
    int priority = 0;
};

// If either query fails, the defaults stand and the thread counts as ordinary, so a grant that
// cannot be confirmed is not reported as real-time.
HeldPolicy heldPolicy() {
    HeldPolicy held;
    const int policy = sched_getscheduler(0);
    sched_param param{};
    if (policy != -1 && sched_getparam(0, &param) == 0) {
        // The kernel returns the reset-on-fork flag mixed into the policy; left in, SCHED_FIFO
        // would not compare equal in isRealTime().
        held.policy = policy & ~SCHED_RESET_ON_FORK;
        held.priority = param.sched_priority;
    }
    return held;
}

bool isRealTime(int policy) {
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

std::string policyName(int policy) {
    switch (policy) {
        case SCHED_FIFO:
            return "SCHED_FIFO";
        case SCHED_RR:
            return "SCHED_RR";
        case SCHED_BATCH:
            return "SCHED_BATCH";
        case SCHED_IDLE:
            return "SCHED_IDLE";
        default:
            return "SCHED_OTHER";
    }
}

// `directError` is 0 or an errno value. The direct refusal stays in the text even when the broker
// grants the request, so the report tells why the broker was needed. With EPERM and no broker, the
// result is Ordinary with the refusal alone.
TickSchedulingReport decide(int directError, const RealTimeBroker& broker) {
    if (directError == 0) {
        return {TickSchedulingKind::RealTime,
                "granted by the system (a real-time limit or CAP_SYS_NICE)"};
    }
    const std::string refused = directRefusal(directError);
    if (!broker) {
        return {TickSchedulingKind::Ordinary, refused};
    }
    // The broker gets the kernel's thread id, since 0 means the caller only to the thread that
    // makes the system call.
    const RealTimeGrant grant = broker(::gettid(), kTickRealTimePriority);
    if (grant.granted) {
        return {TickSchedulingKind::RealTimeFromService, grant.why + "; " + refused};
    }
    return {TickSchedulingKind::Ordinary, refused + "; " + grant.why};
}

// What was granted is checked against what the thread now holds: a grant that
// left the thread ordinary is told as such.
TickSchedulingReport withHeldPolicy(TickSchedulingReport report) {
    // Queries the calling thread, so this has to run on the same thread that made the request.
    const HeldPolicy held = heldPolicy();
    report.policy = policyName(held.policy);
    report.priority = held.priority;
    if (report.kind != TickSchedulingKind::Ordinary && !isRealTime(held.policy)) {
        report.why += ", but the thread still holds " + report.policy;
        report.kind = TickSchedulingKind::Ordinary;
    }
    return report;
}

}  // namespace

void setRealTimeBroker(RealTimeBroker broker) {
    std::lock_guard lock(ways().mutex);
    ways().broker = std::move(broker);
}

void setDirectRealTimeRequest(DirectRealTimeRequest request) {
    std::lock_guard lock(ways().mutex);
    ways().direct = std::move(request);
}

TickSchedulingReport obtainTickScheduling() {
    RealTimeBroker broker;
    DirectRealTimeRequest direct;
    {
        std::lock_guard lock(ways().mutex);
        broker = ways().broker;
        direct = ways().direct;
    }
    // The broker may take a while (a bus round trip): no lock is held meanwhile.
    const int directError = direct ? direct() : requestFifoDirectly();
    TickSchedulingReport report = withHeldPolicy(decide(directError, broker));
    std::fprintf(stderr, "ostrum: console tick: %s\n", describe(report).c_str());
    // Locked afresh just to store the result. If several threads ask at once, the last to finish
    // is the one remembered, while each caller gets its own report.
    std::lock_guard lock(ways().mutex);
    ways().last = report;
    return report;
}

std::optional<TickSchedulingReport> lastTickScheduling() {
    std::lock_guard lock(ways().mutex);
    return ways().last;
}

std::string describe(const TickSchedulingReport& report) {
    switch (report.kind) {
        case TickSchedulingKind::RealTime:
        case TickSchedulingKind::RealTimeFromService:
            return "real-time scheduling (" + report.policy + ", priority " +
                   std::to_string(report.priority) + "), " + report.why;
        // Policy and priority are left out here; `why` carries the refusal or the grant that did
        // not hold.
        case TickSchedulingKind::Ordinary:
            break;
    }
    return "ordinary scheduling: " + report.why;
}

}  // namespace console
