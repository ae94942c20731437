/*
 * Gets real-time scheduling for the thread that calls it, first from the system and then, after a
 * refusal, from the broker. obtainTickScheduling() copies the two replaceable functions under the
 * lock, asks without it, and takes it again to store the outcome, which lastTickScheduling() can
 * read from another thread. A function set after the copy counts only for the next request.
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

struct SchedulingWays {
    std::mutex mutex;
    RealTimeBroker broker;
    DirectRealTimeRequest direct;
    std::optional<TickSchedulingReport> last;
};

// Built on first use, so a setter called during static initialisation finds it ready.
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

// A direct grant ends the search. Once the broker has been asked, the reason carries both answers,
// even when the broker granted.
TickSchedulingReport decide(int directError, const RealTimeBroker& broker) {
    if (directError == 0) {
        return {TickSchedulingKind::RealTime,
                "granted by the system (a real-time limit or CAP_SYS_NICE)"};
    }
    const std::string refused = directRefusal(directError);
    if (!broker) {
        return {TickSchedulingKind::Ordinary, refused};
    }
    // The kernel's thread id, not the process id: this has to run on the tick's own thread, or the
    // priority would go to another one.
    const RealTimeGrant grant = broker(::gettid(), kTickRealTimePriority);
    if (grant.granted) {
        return {TickSchedulingKind::RealTimeFromService, grant.why + "; " + refused};
    }
    return {TickSchedulingKind::Ordinary, refused + "; " + grant.why};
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
    TickSchedulingReport report = decide(directError, broker);
    std::fprintf(stderr, "ostrum: console tick: %s\n", describe(report).c_str());
    std::lock_guard lock(ways().mutex);
    // When several threads ask, the report stored last is the one kept.
    ways().last = report;
    return report;
}

std::optional<TickSchedulingReport> lastTickScheduling() {
    std::lock_guard lock(ways().mutex);
    return ways().last;
}

std::string describe(const TickSchedulingReport& report) {
    const std::string priority = std::to_string(kTickRealTimePriority);
    switch (report.kind) {
        case TickSchedulingKind::RealTime:
        case TickSchedulingKind::RealTimeFromService:
            return "real-time scheduling (SCHED_FIFO, priority " + priority + "), " + report.why;
        // Leaves the switch, so a value outside the enumeration reads as ordinary too.
        case TickSchedulingKind::Ordinary:
            break;
    }
    return "ordinary scheduling: " + report.why;
}

}  // namespace console
