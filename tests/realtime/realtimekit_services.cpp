#include "tests/realtime/realtimekit_services.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <csignal>

namespace realtime_test {

namespace {

constexpr int kStartTimeoutMs = 10000;
const QString kPolkitd = QStringLiteral("/usr/lib/polkit-1/polkitd");
const QString kRtkitDaemon = QStringLiteral("/usr/libexec/rtkit-daemon");
const QString kPolkitRulesFolder = QStringLiteral("/etc/polkit-1/rules.d");
// What each prints once it owns its name on the bus.
const QString kPolkitdOnTheBus = QStringLiteral("Acquired the name org.freedesktop.PolicyKit1");
const QString kRtkitRunning = QStringLiteral("Running.");

const char kRule[] =
    "// Lets anyone have real-time scheduling from RealtimeKit.\n"
    "polkit.addRule(function(action, subject) {\n"
    "    if (action.id.indexOf(\"org.freedesktop.RealtimeKit1.\") == 0) {\n"
    "        return polkit.Result.YES;\n"
    "    }\n"
    "});\n";

// The bus and the services end with the caller, even one that dies. (The
// services drop to their own users, which clears this for them; they end
// when their bus does.)
void endWithTheCaller(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        process.waitForFinished();
    }
}

bool writeFile(const QString& path, const QByteArray& text, QFileDevice::Permissions mode) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        return false;
    }
    file.close();
    return file.setPermissions(mode);
}

constexpr QFileDevice::Permissions kReadableByAll = QFileDevice::ReadOwner |
                                                    QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions kFolderOpenToAll =
    kReadableByAll | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// Reads the merged output of `process` into `seen` until a line holds
// `marker`; false when the process ended or took too long first.
bool waitForLine(QProcess& process, const QString& marker, QString& seen) {
    while (!seen.contains(marker)) {
        if (!process.waitForReadyRead(kStartTimeoutMs)) {
            return false;
        }
        seen += QString::fromUtf8(process.readAll());
    }
    return true;
}

QProcessEnvironment onTheBus(const QString& address) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    return environment;
}

}  // namespace

PrivateBus::PrivateBus(const QString& folder, const QString& type) {
    const QString config = folder + QStringLiteral("/bus-%1.conf").arg(type);
    writeFile(config,
              QStringLiteral(
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                  "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>%2</type><listen>unix:path=%1/bus-%2</listen>"
                  "<auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                  "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                  "<allow own=\"*\"/></policy></busconfig>\n")
                  .arg(folder, type)
                  .toUtf8(),
              kReadableByAll);
    endWithTheCaller(daemon_);
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (daemon_.waitForReadyRead(kStartTimeoutMs)) {
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
}

PrivateBus::~PrivateBus() {
    stop(daemon_);
}

StandInService::StandInService(const QString& busAddress, const QString& record,
                               QStringList options) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    // A helper, not the code under test: under ThreadSanitizer it would
    // report Qt's and GLib's own threads, which are not built for it.
    environment.insert(QStringLiteral("TSAN_OPTIONS"), QStringLiteral("report_bugs=0"));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithTheCaller(process_);
    options << QStringLiteral("--record") << record;
    process_.start(QStringLiteral(FAKE_REALTIMEKIT), options);
    ready_ =
        process_.waitForReadyRead(kStartTimeoutMs) && process_.readLine().trimmed() == "ready";
}

StandInService::~StandInService() {
    stop(process_);
}

QString RealRealtimeKit::unavailableBecause() {
    if (::geteuid() != 0) {
        return QStringLiteral("rtkit-daemon and polkitd start as root, and this is not root");
    }
    for (const QString& program : {kPolkitd, kRtkitDaemon}) {
        if (!QFileInfo(program).isExecutable()) {
            return program + QStringLiteral(" is not installed");
        }
    }
    // A container without CAP_SYS_ADMIN cannot give polkitd rules of its own.
    if (QProcess::execute(QStringLiteral("unshare"),
                          {QStringLiteral("--mount"), QStringLiteral("true")}) != 0) {
        return QStringLiteral("no private mount namespace can be made here (unshare --mount)");
    }
    return {};
}

RealRealtimeKit::RealRealtimeKit(const QString& folder, const QStringList& rtkitOptions)
    : bus_(folder, QStringLiteral("system")) {
    if (bus_.address().isEmpty()) {
        failure_ = QStringLiteral("dbus-daemon did not start");
        return;
    }
    // polkitd reads its rules as its own user.
    const QString rules = folder + QStringLiteral("/polkit-rules");
    if (!QDir().mkpath(rules) ||
        !QFile::setPermissions(folder, kFolderOpenToAll) ||
        !QFile::setPermissions(rules, kFolderOpenToAll) ||
        !writeFile(rules + QStringLiteral("/10-realtimekit-for-all.rules"), kRule,
                   kReadableByAll)) {
        failure_ = QStringLiteral("the polkit rule could not be written");
        return;
    }
    polkitd_.setProcessEnvironment(onTheBus(bus_.address()));
    polkitd_.setProcessChannelMode(QProcess::MergedChannels);
    endWithTheCaller(polkitd_);
    polkitd_.start(QStringLiteral("unshare"),
                   {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                    QStringLiteral("private"), QStringLiteral("--"), QStringLiteral("sh"),
                    QStringLiteral("-c"),
                    QStringLiteral("mount --bind \"$0\" \"$1\" && exec \"$2\""), rules,
                    kPolkitRulesFolder, kPolkitd});
    QString polkitdOutput;
    if (!waitForLine(polkitd_, kPolkitdOnTheBus, polkitdOutput)) {
        failure_ = QStringLiteral("polkitd did not come onto the bus: ") + polkitdOutput;
        return;
    }
    rtkit_.setProcessEnvironment(onTheBus(bus_.address()));
    // Its messages go to a pipe: it limits its own file sizes to nothing, and
    // a write to a file would end it.
    rtkit_.setProcessChannelMode(QProcess::MergedChannels);
    endWithTheCaller(rtkit_);
    // It would limit its own user's processes to a handful (RLIMIT_NPROC):
    // with tests running side by side, each with a daemon of its own as that
    // user, the later ones could then not start their threads.
    rtkit_.start(kRtkitDaemon,
                 QStringList{QStringLiteral("--stderr"), QStringLiteral("--no-limit-resources")} +
                     rtkitOptions);
    if (!waitForLine(rtkit_, kRtkitRunning, rtkitOutput_)) {
        failure_ = QStringLiteral("rtkit-daemon did not start: ") + rtkitOutput_;
    }
}

RealRealtimeKit::~RealRealtimeKit() {
    stop(rtkit_);
    stop(polkitd_);
}

bool RealRealtimeKit::rtkitSays(const QString& line, QString* said) {
    rtkitOutput_ += QString::fromUtf8(rtkit_.readAll());
    const bool found = waitForLine(rtkit_, line, rtkitOutput_);
    if (said != nullptr) {
        *said = rtkitOutput_;
    }
    return found;
}

}  // namespace realtime_test
