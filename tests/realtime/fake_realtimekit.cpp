// A stand-in for RealtimeKit (org.freedesktop.RealtimeKit1) on the bus named by
// DBUS_SESSION_BUS_ADDRESS, for the tests of the console tick's way to
// real-time priority. It grants or refuses without touching any scheduling,
// and appends a line per call to the record file: the calling process, the
// thread and priority asked, whether the thread is the caller's, and the
// caller's RLIMIT_RTTIME at the moment of the call.
//   fake_realtimekit --record FILE [--rttime-max USEC] [--refuse]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>

namespace {

constexpr qlonglong kDefaultRtTimeMax = 200000;  // rtkit-daemon's default, in microseconds
// This and the nice level are only published as properties; answer() does not compare the asked
// priority with them.
constexpr int kMaxRealtimePriority = 20;
constexpr int kMinNiceLevel = -15;

// "Max realtime timeout  SOFT  HARD  us" of /proc/PID/limits, as "SOFT/HARD".
QString realtimeTimeoutOf(qint64 pid) {
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly)) {
        return QStringLiteral("unknown");
    }
    // The two groups take any run of non-blanks, so a limit shown as "unlimited" is captured as
    // well as a number. The unit after them is ignored.
    const QRegularExpression line(QStringLiteral("^Max realtime timeout\\s+(\\S+)\\s+(\\S+)"));
    // Splitting first lets the anchor in the pattern match at the start of each line, not just at
    // the start of the file.
    for (const QByteArray& text : limits.readAll().split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromLatin1(text));
        if (match.hasMatch()) {
            return match.captured(1) + QLatin1Char('/') + match.captured(2);
        }
    }
    // Also reached when no line matches, so the record line keeps its shape whatever happens.
    return QStringLiteral("unknown");
}

// QDBusContext gives the slots the message and connection of the call being served. Both are valid
// only while a slot runs on behalf of a D-Bus call.
class FakeRealtimeKit : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(qlonglong RTTimeUSecMax READ rtTimeUSecMax)
    Q_PROPERTY(int MaxRealtimePriority READ maxRealtimePriority)
    Q_PROPERTY(int MinNiceLevel READ minNiceLevel)
public:
    FakeRealtimeKit(QString recordPath, qlonglong rtTimeMax, bool refuse)
        : recordPath_(std::move(recordPath)), rtTimeMax_(rtTimeMax), refuse_(refuse) {}

    qlonglong rtTimeUSecMax() const { return rtTimeMax_; }
    int maxRealtimePriority() const { return kMaxRealtimePriority; }
    int minNiceLevel() const { return kMinNiceLevel; }

public slots:
    void MakeThreadRealtime(qulonglong thread, uint priority) {
        // This form of the call carries no process number, so the bus is asked which process owns
        // the sender's unique name.
        const qint64 pid = connection().interface()->servicePid(message().service()).value();
        answer(pid, thread, priority);
    }
    void MakeThreadRealtimeWithPID(qulonglong process, qulonglong thread, uint priority) {
        answer(static_cast<qint64>(process), thread, priority);
    }

private:
    // Both slots end here. Returning without an error makes Qt send the empty reply, which the
    // caller takes as the grant.
    void answer(qint64 pid, qulonglong thread, uint priority) {
        // Linux lists the threads of a process under its task folder, so the path exists only if
        // the thread belongs to that process.
        const bool ownThread =
            QFileInfo::exists(QStringLiteral("/proc/%1/task/%2").arg(pid).arg(thread));
        QFile record(recordPath_);
        // Opened afresh and appended to for each call, so successive calls add lines. The limit is
        // read while the caller still waits for its reply, which makes it the value in force when
        // it asked.
        if (record.open(QIODevice::Append | QIODevice::Text)) {
            QTextStream(&record) << "pid=" << pid << " thread=" << thread
                                 << " priority=" << priority
                                 << " own-thread=" << (ownThread ? "yes" : "no")
                                 << " rttime=" << realtimeTimeoutOf(pid) << '\n';
        }
        // The line is written before this point, so refused calls are recorded like granted ones.
        if (refuse_) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Operation not permitted"));
        }
    }

    QString recordPath_;
    qlonglong rtTimeMax_;
    bool refuse_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption record(QStringLiteral("record"), QStringLiteral("record file"),
                                    QStringLiteral("file"));
    const QCommandLineOption rtTimeMax(QStringLiteral("rttime-max"),
                                       QStringLiteral("RTTimeUSecMax"), QStringLiteral("usec"),
                                       QString::number(kDefaultRtTimeMax));
    const QCommandLineOption refuse(QStringLiteral("refuse"), QStringLiteral("refuse every call"));
    parser.addOptions({record, rtTimeMax, refuse});
    parser.process(application);

    FakeRealtimeKit service(parser.value(record), parser.value(rtTimeMax).toLongLong(),
                            parser.isSet(refuse));
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so a client that sees the name appear finds the
    // object already there. Exporting the properties is what lets clients read the timeout and
    // priority limits.
    if (!bus.registerObject(
            QStringLiteral("/org/freedesktop/RealtimeKit1"), &service,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.freedesktop.RealtimeKit1"))) {
        std::fprintf(stderr, "fake_realtimekit: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    // Printed only once both registrations have succeeded, since a parent process may wait for
    // this word before it lets a client call.
    std::printf("ready\n");
    // Standard output is block-buffered when it is a pipe, so without the flush the word would
    // stay in this process.
    std::fflush(stdout);
    // Calls are served from the event loop, which runs until the process is ended from outside.
    return application.exec();
}

#include "fake_realtimekit.moc"
