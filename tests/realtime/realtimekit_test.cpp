// The console tick asks RealtimeKit for real-time priority where the system
// refuses SCHED_FIFO, through the tick's own periodic timer: against Debian's
// rtkit-daemon and polkitd on a private system bus started here, and against
// a stand-in service (fake_realtimekit) on a private bus for the ways it can
// be refused and for what each call carries.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <optional>

#include "console/periodic_timer.h"
#include "console/tick_scheduling.h"
#include "realtime/realtimekit_client.h"
#include "tests/realtime/realtimekit_services.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kFirstTickTimeout = 10s;
constexpr qlonglong kDemandedRtTime = 150000;
const QString kConnectionName = QStringLiteral("realtimekit-test");

using realtime_test::PrivateBus;
using realtime_test::RealRealtimeKit;
using realtime_test::StandInService;

// The held values are written on the tick's thread and the rest on the test's thread once the
// timer is gone. A threadId of 0 means that no tick came in time.
struct TickRun {
    pid_t threadId = 0;
    int heldPolicy = -1;  // as the tick's thread saw it at its first tick
    int heldPriority = -1;
    bool countedRealTime = false;
    console::TickSchedulingReport report;
    std::string standardError;
};

// Runs the tick with the direct request refused, so that it turns to the
// RealtimeKit on the bus given to askOnTheBus.
class TickSchedulingTest : public ::testing::Test {
protected:
    // The hooks and the limit belong to the whole process, so they would carry over into the next
    // test. The broker goes before the connection, because it looks that connection up by name
    // whenever it is called.
    void TearDown() override {
        console::setRealTimeBroker({});
        console::setDirectRealTimeRequest({});
        QDBusConnection::disconnectFromBus(kConnectionName);
        setrlimit(RLIMIT_RTTIME, &savedLimit_);
    }

    // Saves the limit before any tick can lower it. A failed ASSERT leaves just this function, so
    // SetUp calls it last; googletest then skips the test body.
    void askOnTheBus(const QString& address) {
        ASSERT_EQ(getrlimit(RLIMIT_RTTIME, &savedLimit_), 0);
        ASSERT_TRUE(QDBusConnection::connectToBus(address, kConnectionName).isConnected());
        // The broker gets a function and not a connection: each call makes a handle to the
        // connection opened above under the same name.
        console::setRealTimeBroker(
            realtime::realtimeKitBroker([] { return QDBusConnection(kConnectionName); }));
        // Without this the outcome would depend on who runs the test: root, which the real
        // services need, could be given SCHED_FIFO directly and RealtimeKit would not be asked.
        refuseDirectRequest(EPERM);
    }

    static void refuseDirectRequest(int error) {
        console::setDirectRealTimeRequest([error] { return error; });
    }

    // Starts the tick's timer as the console does, waits for its first tick,
    // and stops it.
    static TickRun runTick() {
        // Carries the thread id out of the callback and also orders the memory: what the callback
        // wrote to run before set_value is visible here once the future is ready.
        std::promise<pid_t> firstTick;
        std::future<pid_t> tickThread = firstTick.get_future();
        // The timer goes on ticking every millisecond, and a second set_value on the same promise
        // would throw, so the first tick alone does the work.
        bool ticked = false;
        TickRun run;
        // Capturing starts before the timer exists, so that what is printed while its thread
        // starts is caught too.
        testing::internal::CaptureStderr();
        auto timer = std::make_unique<console::PeriodicTimer>(1ms, [&] {
            if (!ticked) {
                ticked = true;
                sched_param param{};
                // A pid of 0 means the calling thread, so these questions have to be asked inside
                // the callback; asked from the test's thread they would describe that one instead.
                sched_getparam(0, &param);
                run.heldPolicy = sched_getscheduler(0);
                run.heldPriority = param.sched_priority;
                run.countedRealTime = console::runsRealTime();
                firstTick.set_value(::gettid());
            }
        });
        const bool came = tickThread.wait_for(kFirstTickTimeout) == std::future_status::ready;
        // The callback holds references to locals of this function, so the timer has to be gone
        // before they are, also when the wait timed out.
        timer.reset();
        run.standardError = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(came) << "the tick never came";
        // Without a tick the promise is never fulfilled and get() would block for good.
        run.threadId = came ? tickThread.get() : 0;
        run.report = console::lastTickScheduling().value_or(console::TickSchedulingReport{});
        return run;
    }

    QTemporaryDir folder_;
    rlimit savedLimit_{};
};

// Debian's rtkit-daemon, asked by polkitd, which a rule of the test's own
// tells to allow it.
class RealRealtimeKitTest : public TickSchedulingTest {
protected:
    void SetUp() override {
        if (const QString why = RealRealtimeKit::unavailableBecause(); !why.isEmpty()) {
            GTEST_SKIP() << why.toStdString();
        }
        ASSERT_TRUE(folder_.isValid());
        // Built in place once the skip check has passed, since the services start in the
        // constructor, which tells of trouble through failure() alone.
        service_.emplace(folder_.path(),
                         QStringList{QStringLiteral("--rttime-usec-max=%1").arg(kDemandedRtTime)});
        ASSERT_TRUE(service_->failure().isEmpty()) << service_->failure().toStdString();
        askOnTheBus(service_->busAddress());
    }

    // Being a member of the derived class, it is destroyed before the base's folder_, so the
    // services end while their socket and rules still exist.
    std::optional<RealRealtimeKit> service_;
};

// Both limits are in microseconds and stand for the soft and the hard value alike.
struct LimitCase {
    const char* name;
    rlim_t limitBefore;  // RLIMIT_RTTIME when the tick starts
    rlim_t limitAfter;
};

// googletest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const LimitCase& limit, std::ostream* out) {
    *out << limit.name;
}

class RealRealtimeKitLimitTest : public RealRealtimeKitTest,
                                 public ::testing::WithParamInterface<LimitCase> {};

TEST_P(RealRealtimeKitLimitTest,
       RefusedDirectlyTheTickThreadHoldsRoundRobinFromRealtimeKitAndSaysSo) {
    const LimitCase& limit = GetParam();
    const rlimit before{limit.limitBefore, limit.limitBefore};
    if (setrlimit(RLIMIT_RTTIME, &before) != 0) {
        // ctest runs each test in a process of its own; run together, an
        // earlier test may have lowered the hard limit for good.
        GTEST_SKIP() << "the hard limit was lowered in this process, and raising it needs "
                        "CAP_SYS_RESOURCE";
    }

    const TickRun run = runTick();

    // sched_getscheduler returns the reset-on-fork flag combined with the policy, so comparing
    // with SCHED_RR alone would fail.
    EXPECT_EQ(run.heldPolicy, SCHED_RR | SCHED_RESET_ON_FORK);
    EXPECT_EQ(run.heldPriority, 1);
    EXPECT_TRUE(run.countedRealTime);
    EXPECT_EQ(run.report.kind, console::TickSchedulingKind::RealTimeFromService);
    EXPECT_EQ(run.report.policy, "SCHED_RR");
    EXPECT_EQ(run.report.priority, 1);
    // The line names the service's limit, 150000, in both cases, even where the process keeps its
    // tighter 75000. The comparison is exact, so anything else written to standard error during
    // the run fails the test.
    const std::string line =
        "ostrum: console tick: real-time scheduling (SCHED_RR, priority 1), granted by "
        "RealtimeKit (with RLIMIT_RTTIME " +
        std::to_string(kDemandedRtTime) +
        " us); the system refused SCHED_FIFO (this user has no real-time limit, ulimit -r)\n";
    EXPECT_EQ(run.standardError, line);
    rlimit after{};
    ASSERT_EQ(getrlimit(RLIMIT_RTTIME, &after), 0);
    EXPECT_EQ(after.rlim_cur, limit.limitAfter);
    EXPECT_EQ(after.rlim_max, limit.limitAfter);
    // The daemon's own account, with the id taken inside the tick, shows that the grant went to
    // the tick's thread and not merely to this process.
    const QString granted =
        QStringLiteral("Successfully made thread %1 of process %2 owned by '%3' RT at priority 1.")
            .arg(run.threadId)
                                .arg(::getpid())
                                .arg(::getuid());
    QString said;
    EXPECT_TRUE(service_->rtkitSays(granted, &said)) << said.toStdString();
}

// A limit of 300000 comes down to the demanded 150000, while 75000 is already below it and must
// not be raised.
INSTANTIATE_TEST_SUITE_P(
    Limits, RealRealtimeKitLimitTest,
    ::testing::Values(LimitCase{"ALooserLimitIsTightened", kDemandedRtTime * 2, kDemandedRtTime},
                      LimitCase{"ATighterLimitIsKept", kDemandedRtTime / 2, kDemandedRtTime / 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The stand-in, on a private session bus.
class RealtimeKitTest : public TickSchedulingTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        bus_.emplace(folder_.path());
        ASSERT_FALSE(bus_->address().isEmpty()) << "dbus-daemon did not start";
        askOnTheBus(bus_->address());
    }

    QString record() const { return folder_.path() + QStringLiteral("/calls"); }

    // A missing file counts as no calls, which the tests that expect the service not to be reached
    // rely on. Empty parts are dropped so that a closing newline does not count as a call.
    QStringList recordedCalls() const {
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::optional<PrivateBus> bus_;
};

TEST_F(RealtimeKitTest, TheTickThreadAsksForItselfAtPriorityOneWithTheDemandedLimitSetFirst) {
    const StandInService service(
        bus_->address(), record(),
        {QStringLiteral("--rttime-max"), QString::number(kDemandedRtTime)});
    ASSERT_TRUE(service.ready());

    const TickRun run = runTick();

    const QStringList calls = recordedCalls();
    ASSERT_EQ(calls.size(), 1) << calls.join('\n').toStdString();
    // arg() replaces both places of %3, so the record must end in rttime=150000/150000.
    const QString expected =
        QStringLiteral("pid=%1 thread=%2 priority=1 own-thread=yes rttime=%3/%3")
            .arg(::getpid())
            .arg(run.threadId)
            .arg(kDemandedRtTime);
    EXPECT_EQ(calls.first().toStdString(), expected.toStdString());
    // On Linux the main thread's id equals the process id.
    EXPECT_NE(run.threadId, ::getpid()) << "asked for the main thread, not the tick's";
}

TEST_F(RealtimeKitTest, AGrantThatLeavesTheThreadOrdinaryIsToldAsOrdinary) {
    // The stand-in answers yes and changes nothing.
    const StandInService service(bus_->address(), record(), {});
    ASSERT_TRUE(service.ready());

    const TickRun run = runTick();

    EXPECT_FALSE(run.countedRealTime);
    EXPECT_EQ(run.report.kind, console::TickSchedulingKind::Ordinary);
    EXPECT_EQ(run.report.policy, "SCHED_OTHER");
    // No --rttime-max was passed, hence 200000 here and not kDemandedRtTime.
    EXPECT_NE(run.standardError.find("ostrum: console tick: ordinary scheduling: "
                                     "granted by RealtimeKit (with RLIMIT_RTTIME 200000 us)"),
              std::string::npos)
        << run.standardError;
    EXPECT_NE(run.standardError.find(", but the thread still holds SCHED_OTHER"),
              std::string::npos)
        << run.standardError;
}

// serviceRefuses matters only where serviceRuns is true; why is a part of the reported reason, not
// the whole of it.
struct FallbackCase {
    const char* name;
    bool serviceRuns;
    bool serviceRefuses;
    const char* why;
};

void PrintTo(const FallbackCase& fallback, std::ostream* out) {
    *out << fallback.name;
}

class RealtimeKitFallbackTest : public RealtimeKitTest,
                                public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(RealtimeKitFallbackTest, BothRefusedTheTickRunsWithOrdinarySchedulingAndSaysWhy) {
    const FallbackCase& fallback = GetParam();
    // Declared outside the if so that the service lives through the run and until the calls are
    // counted.
    std::optional<StandInService> service;
    if (fallback.serviceRuns) {
        QStringList options;
        if (fallback.serviceRefuses) {
            options << QStringLiteral("--refuse");
        }
        service.emplace(bus_->address(), record(), options);
        ASSERT_TRUE(service->ready());
    }

    const TickRun run = runTick();

    EXPECT_NE(run.threadId, 0) << "the tick must run all the same";
    EXPECT_EQ(run.report.kind, console::TickSchedulingKind::Ordinary);
    EXPECT_NE(run.report.why.find("the system refused SCHED_FIFO (this user has no real-time "
                                  "limit, ulimit -r)"),
              std::string::npos)
        << run.report.why;
    EXPECT_NE(run.report.why.find(fallback.why), std::string::npos) << run.report.why;
    EXPECT_NE(run.standardError.find("ostrum: console tick: ordinary scheduling: "),
              std::string::npos)
        << run.standardError;
    // A refused request is still recorded, so one call shows that the refusal came from the
    // service and that the tick did not ask again.
    EXPECT_EQ(recordedCalls().size(), fallback.serviceRuns ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fallbacks, RealtimeKitFallbackTest,
    ::testing::Values(FallbackCase{"ServiceAbsent", false, false, "RealtimeKit is not running"},
                      FallbackCase{"ServiceRefuses", true, true,
                                   "RealtimeKit refused (org.freedesktop.DBus.Error.AccessDenied: "
                                   "Operation not permitted)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealtimeKitTest, GrantedDirectlyTheTickHoldsFifoAndTheServiceIsNotAsked) {
    const StandInService service(bus_->address(), record(), {});
    ASSERT_TRUE(service.ready());
    // The system's own request: it needs a real-time limit or CAP_SYS_NICE.
    console::setDirectRealTimeRequest({});
    // Tries the policy on the test's own thread first, to skip where the system would refuse the
    // tick as well.
    sched_param lowest{};
    lowest.sched_priority = 1;
    if (sched_setscheduler(0, SCHED_FIFO, &lowest) != 0) {
        GTEST_SKIP() << "this user may not have SCHED_FIFO";
    }
    // SCHED_OTHER accepts no priority but 0. The thread is put back because new threads inherit
    // their creator's scheduling by default, and the tick could then hold SCHED_FIFO without
    // having asked for it.
    lowest.sched_priority = 0;
    sched_setscheduler(0, SCHED_OTHER, &lowest);

    const TickRun run = runTick();

    EXPECT_EQ(run.heldPolicy, SCHED_FIFO | SCHED_RESET_ON_FORK);
    EXPECT_EQ(run.report.kind, console::TickSchedulingKind::RealTime);
    EXPECT_TRUE(recordedCalls().isEmpty());
    EXPECT_NE(run.standardError.find("real-time scheduling (SCHED_FIFO, priority 1), granted by "
                                     "the system"),
              std::string::npos)
        << run.standardError;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt D-Bus wants an application object; the calls themselves come from the
    // tick's thread and need no event loop here.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
