#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace console {

// The real-time priority the tick asks for: the lowest, above every ordinary
// thread and below the system's own real-time work (interrupt threads, audio).
inline constexpr int kTickRealTimePriority = 1;

enum class TickSchedulingKind {
    RealTime,             // a real-time policy, granted by the system directly
    RealTimeFromService,  // a real-time policy, granted by a service such as RealtimeKit
    Ordinary,             // both refused: the tick runs as any thread does
};

// Which scheduling the tick's thread got, and why, in one line. The policy
// and priority are what the thread holds once asked, as the system says, not
// what was asked for: RealtimeKit grants SCHED_RR where the system would have
// given SCHED_FIFO.
struct TickSchedulingReport {
    TickSchedulingKind kind = TickSchedulingKind::Ordinary;
    std::string why;
    std::string policy = "SCHED_OTHER";
    int priority = 0;
};

// What a service answered when asked for real-time priority for a thread.
struct RealTimeGrant {
    bool granted = false;
    std::string why;  // the refusal, or how it was granted
};

// Another way to real-time priority, asked on the tick's own thread when the
// system refuses SCHED_FIFO: given the thread's kernel id and the priority.
using RealTimeBroker = std::function<RealTimeGrant(pid_t threadId, int priority)>;

// The direct request: 0 when the system granted SCHED_FIFO to the calling
// thread, the error number of the refusal otherwise.
using DirectRealTimeRequest = std::function<int()>;

// Set once at start-up by the program (before any tick runs): where the tick
// turns when the direct request is refused. None by default.
void setRealTimeBroker(RealTimeBroker broker);

// Replaces the direct request, for tests on a machine that would grant it.
// An empty function restores the system's.
void setDirectRealTimeRequest(DirectRealTimeRequest request);

// Asks for real-time priority for the calling thread, directly and then from
// the broker, says on standard error what it got, and keeps the report.
TickSchedulingReport obtainTickScheduling();

// The report of the tick that last asked, if any tick has asked yet.
std::optional<TickSchedulingReport> lastTickScheduling();

// The report as standard error and the about box say it.
std::string describe(const TickSchedulingReport& report);

}  // namespace console
