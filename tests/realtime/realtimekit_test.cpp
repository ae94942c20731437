// The console tick asks RealtimeKit for real-time priority where the system
// refuses SCHED_FIFO: tested against a stand-in service (fake_realtimekit) on
// a private bus started here, through the tick's own periodic timer.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <memory>

#include "console/periodic_timer.h"
#include "console/tick_scheduling.h"
#include "realtime/realtimekit_client.h"

namespace {

using namespace std::chrono_literals;

constexpr int kStartTimeoutMs = 10000;

// The bus and the stand-in end with the test, even one that dies.
void endWithTheTest(QProcess& process) {
    // The modifier runs in the child between fork and exec, and the setting survives the exec. It
    // has to be installed before start(). The signal comes when the thread that started the child
    // ends, which here is the test's main thread.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}
// Very long beside the 1 ms period of the timer: it only turns a tick that never comes into a
// failure instead of a hang.
constexpr auto kFirstTickTimeout = 10s;
constexpr qlonglong kDemandedRtTime = 150000;
// Qt keeps connections by name. SetUp opens this one, the broker looks it up and TearDown drops
// it.
const QString kConnectionName = QStringLiteral("realtimekit-test");

// A message bus of the test's own: a socket in a scratch folder, any name may
// be owned, nothing is activated.
class PrivateBus {
public:
    explicit PrivateBus(const QString& folder) {
        const QString config = folder + QStringLiteral("/bus.conf");
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:path=%1/bus</listen>"
                "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n")
                .arg(folder)
                .toUtf8());
        // Closing writes the buffered text out, so the daemon started next reads a complete file.
        file.close();
        endWithTheTest(daemon_);
        // Without forking, the daemon stays the direct child, so terminate() and the parent-death
        // signal reach it. It prints its address on standard output, which also serves as the sign
        // that it is listening.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        // On a timeout or a failed start the address stays empty, and SetUp turns that into a
        // failure.
        if (daemon_.waitForReadyRead(kStartTimeoutMs)) {
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        }
    }
    ~PrivateBus() {
        daemon_.terminate();
        // Waiting lets the daemon end before its QProcess is destroyed, which would otherwise kill
        // it.
        daemon_.waitForFinished();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const QString& address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

// The stand-in RealtimeKit on the private bus, until destroyed.
class StandInService {
public:
    StandInService(const QString& busAddress, const QString& record, QStringList options) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The helper connects to whatever its session bus variable names, so this keeps it off the
        // user's real session bus.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        // A helper, not the code under test: under ThreadSanitizer it would
        // report Qt's and GLib's own threads, which are not built for it.
        environment.insert(QStringLiteral("TSAN_OPTIONS"), QStringLiteral("report_bugs=0"));
        process_.setProcessEnvironment(environment);
        // Error output goes straight through to the test's own, while standard output stays
        // readable for the ready line.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithTheTest(process_);
        options << QStringLiteral("--record") << record;
        process_.start(QStringLiteral(FAKE_REALTIMEKIT), options);
        // False after a timeout, an early exit or any other first line. A constructor cannot use
        // ASSERT, so each test checks ready() itself.
        ready_ =
            process_.waitForReadyRead(kStartTimeoutMs) && process_.readLine().trimmed() == "ready";
    }
    ~StandInService() {
        process_.terminate();
        process_.waitForFinished();
    }
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    bool ready() const { return ready_; }

private:
    QProcess process_;
    bool ready_ = false;
};

struct TickRun {
    // Stays 0 when no tick came.
    pid_t threadId = 0;
    console::TickSchedulingReport report;
    std::string standardError;
};

class RealtimeKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // The bus is a member and was started before SetUp, so this is the first place where its
        // failure can stop the test.
        ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_EQ(getrlimit(RLIMIT_RTTIME, &savedLimit_), 0);
        // Has to come before the broker is used, because the broker's lambda finds the connection
        // only by its name.
        ASSERT_TRUE(QDBusConnection::connectToBus(bus_.address(), kConnectionName).isConnected());
        console::setRealTimeBroker(
            realtime::realtimeKitBroker([] { return QDBusConnection(kConnectionName); }));
        // The default for all tests here: a direct request is refused whatever rights the machine
        // gives this user, so the outcome does not depend on where the tests run.
        refuseDirectRequest(EPERM);
    }

    void TearDown() override {
        // The broker is dropped before the connection that its lambda names.
        console::setRealTimeBroker({});
        console::setDirectRealTimeRequest({});
        QDBusConnection::disconnectFromBus(kConnectionName);
        setrlimit(RLIMIT_RTTIME, &savedLimit_);
    }

    // Replaces the direct request by one that returns the given error number; 0 stands for
    // granted.
    static void refuseDirectRequest(int error) {
        console::setDirectRealTimeRequest([error] { return error; });
    }

    // Starts the tick's timer as the console does, waits for its first tick,
    // and stops it.
    static TickRun runTick() {
        std::promise<pid_t> firstTick;
        std::future<pid_t> tickThread = firstTick.get_future();
        // A promise can be set only once and a second attempt throws. The timer may tick many
        // times before it is stopped, so only the first tick reports its thread.
        bool ticked = false;
        // Capture begins before the timer exists and ends after it is gone, so whatever its thread
        // prints about scheduling falls inside.
        testing::internal::CaptureStderr();
        auto timer = std::make_unique<console::PeriodicTimer>(1ms, [&] {
            if (!ticked) {
                ticked = true;
                firstTick.set_value(::gettid());
            }
        });
        // Remembered because get() on a promise that was never set would block for good.
        const bool came = tickThread.wait_for(kFirstTickTimeout) == std::future_status::ready;
        // The callback holds references to locals of this function, so the timer has to be gone
        // before they are.
        timer.reset();
        TickRun run;
        run.standardError = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(came) << "the tick never came";
        run.threadId = came ? tickThread.get() : 0;
        // An empty report stands in when none was made, so the caller's checks fail on its
        // contents instead of on a missing value.
        run.report = console::lastTickScheduling().value_or(console::TickSchedulingReport{});
        return run;
    }

    QString record() const { return folder_.path() + QStringLiteral("/calls"); }

    QStringList recordedCalls() const {
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        // Each line ends in a newline; skipping empty parts keeps the piece after the last one
        // from counting as a call.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Declared before the bus, which puts its configuration and socket in this folder. Destruction
    // runs in reverse, so the daemon ends before the folder is removed.
    QTemporaryDir folder_;
    PrivateBus bus_{folder_.path()};
    rlimit savedLimit_{};
};

TEST_F(RealtimeKitTest,
       RefusedDirectlyTheTickThreadAsksForPriorityOneWithTheDemandedLimitSetFirst) {
    const StandInService service(
        bus_.address(), record(),
        {QStringLiteral("--rttime-max"), QString::number(kDemandedRtTime)});
    ASSERT_TRUE(service.ready());

    const TickRun run = runTick();

    const QStringList calls = recordedCalls();
    ASSERT_EQ(calls.size(), 1) << calls.join('\n').toStdString();
    const QString expected =
        QStringLiteral("pid=%1 thread=%2 priority=1 own-thread=yes rttime=%3/%3")
            .arg(::getpid())
            .arg(run.threadId)
            .arg(kDemandedRtTime);
    EXPECT_EQ(calls.first().toStdString(), expected.toStdString());
    // On Linux the main thread's id equals the process id, so this tells the two threads apart.
    EXPECT_NE(run.threadId, ::getpid()) << "asked for the main thread, not the tick's";
    EXPECT_EQ(run.report.kind, console::TickSchedulingKind::RealTimeFromService);
    EXPECT_NE(run.standardError.find("ostrum: console tick: real-time scheduling (SCHED_FIFO, "
                                     "priority 1), granted by RealtimeKit"),
              std::string::npos)
        << run.standardError;
}

TEST_F(RealtimeKitTest, ALimitAlreadyTighterThanTheDemandedOneIsKept) {
    // Half of 150000 is 75000 for both limits. The record must still show 75000/75000, since
    // applying the demanded value would loosen what the process already had.
    const rlimit tighter{kDemandedRtTime / 2, kDemandedRtTime / 2};
    ASSERT_EQ(setrlimit(RLIMIT_RTTIME, &tighter), 0);
    const StandInService service(
        bus_.address(), record(),
        {QStringLiteral("--rttime-max"), QString::number(kDemandedRtTime)});
    ASSERT_TRUE(service.ready());

    runTick();

    const QStringList calls = recordedCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls.first().endsWith(QStringLiteral("rttime=%1/%1").arg(kDemandedRtTime / 2)))
        << calls.first().toStdString();
}

// The flag for refusing counts only where the service runs, and the last field is text that the
// report must contain.
struct FallbackCase {
    const char* name;
    bool serviceRuns;
    bool serviceRefuses;
    const char* why;
};

// GoogleTest finds this overload by argument lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const FallbackCase& fallback, std::ostream* out) {
    *out << fallback.name;
}

class RealtimeKitFallbackTest : public RealtimeKitTest,
                                public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(RealtimeKitFallbackTest, BothRefusedTheTickRunsWithOrdinarySchedulingAndSaysWhy) {
    const FallbackCase& fallback = GetParam();
    // The service can be neither copied nor moved, so it is built in place. Left empty, nobody
    // owns the name on the bus.
    std::optional<StandInService> service;
    if (fallback.serviceRuns) {
        QStringList options;
        if (fallback.serviceRefuses) {
            options << QStringLiteral("--refuse");
        }
        service.emplace(bus_.address(), record(), options);
        ASSERT_TRUE(service->ready());
    }

    const TickRun run = runTick();

    EXPECT_NE(run.threadId, 0) << "the tick must run all the same";
    EXPECT_EQ(run.report.kind, console::TickSchedulingKind::Ordinary);
    // The report has to give both reasons: this one follows from the EPERM set in SetUp, the next
    // one from the service.
    EXPECT_NE(run.report.why.find("the system refused SCHED_FIFO (this user has no real-time "
                                  "limit, ulimit -r)"),
              std::string::npos)
        << run.report.why;
    EXPECT_NE(run.report.why.find(fallback.why), std::string::npos) << run.report.why;
    EXPECT_NE(run.standardError.find("ostrum: console tick: ordinary scheduling: "),
              std::string::npos)
        << run.standardError;
    // A refusal is recorded like a grant, so the count is exactly one where the service runs,
    // which also rules out a second try.
    EXPECT_EQ(recordedCalls().size(), fallback.serviceRuns ? 1 : 0);
}

// The lambda turns each case's name into the test's name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Fallbacks, RealtimeKitFallbackTest,
    ::testing::Values(FallbackCase{"ServiceAbsent", false, false, "RealtimeKit is not running"},
                      FallbackCase{"ServiceRefuses", true, true,
                                   "RealtimeKit refused (org.freedesktop.DBus.Error.AccessDenied: "
                                   "Operation not permitted)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealtimeKitTest, GrantedDirectlyTheServiceIsNotAsked) {
    // This service would grant the request, so the empty record below means that it was not asked,
    // not that it was unable to answer.
    const StandInService service(bus_.address(), record(), {});
    ASSERT_TRUE(service.ready());
    // Overrides the refusal from SetUp before the timer starts.
    console::setDirectRealTimeRequest([] { return 0; });

    const TickRun run = runTick();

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
