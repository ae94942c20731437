// The tick's priority on Windows: the thread asks for
// THREAD_PRIORITY_TIME_CRITICAL, which any program may take for its own
// threads; there is no service to turn to when that is refused.
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <utility>

#include "console/tick_scheduling.h"

namespace console {

namespace {

constexpr char kTimeCritical[] = "THREAD_PRIORITY_TIME_CRITICAL";

// One set of state for the whole process; each access to the other members below is made with the
// mutex held.
struct SchedulingWays {
    std::mutex mutex;
    RealTimeBroker broker;  // kept for the program's set-up; Windows has none to ask
    DirectRealTimeRequest direct;
    std::optional<TickSchedulingReport> last;
};

SchedulingWays& ways() {
    static SchedulingWays instance;
    return instance;
}

// Follows the header's contract for a direct request: 0 when granted, otherwise the system's error
// number, read straight after the failed call.
int requestTimeCritical() {
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) != FALSE
               ? 0
               : static_cast<int>(GetLastError());
}

std::string priorityName(int priority) {
    return priority == THREAD_PRIORITY_TIME_CRITICAL
               ? kTimeCritical
               : "thread priority " + std::to_string(priority);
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

// The request is copied out under the lock and run after it is released, so a replacement may
// itself call the setters here without deadlocking.
TickSchedulingReport obtainTickScheduling() {
    DirectRealTimeRequest direct;
    {
        std::lock_guard lock(ways().mutex);
        direct = ways().direct;
    }
    // An empty function counts as no replacement, so the system is asked.
    const int refusal = direct ? direct() : requestTimeCritical();
    const int held = GetThreadPriority(GetCurrentThread());
    TickSchedulingReport report;
    report.policy = priorityName(held);
    report.priority = held;
    // Both tests count: a replacement that returns 0 without raising the thread leaves, say,
    // priority 0 held, and the report is then Ordinary with the policy "thread priority 0".
    if (refusal == 0 && held == THREAD_PRIORITY_TIME_CRITICAL) {
        report.kind = TickSchedulingKind::RealTime;
        report.why = "granted by the system";
    } else {
        report.kind = TickSchedulingKind::Ordinary;
        report.why = "the system refused " + std::string(kTimeCritical) + " (error " +
                     std::to_string(refusal) + ")";
    }
    std::fprintf(stderr, "ostrum: console tick: %s\n", describe(report).c_str());
    // Locked again only to store the report, so a slow standard error holds up no reader; a later
    // call overwrites an earlier one's report.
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
        // Nothing here sets this kind, but the enum is shared, so it is worded like a direct
        // grant.
        case TickSchedulingKind::RealTimeFromService:
            return "raised priority (" + report.policy + "), " + report.why;
        case TickSchedulingKind::Ordinary:
            break;
    }
    return "ordinary priority: " + report.why;
}

}  // namespace console
