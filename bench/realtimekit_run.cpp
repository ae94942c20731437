/*
 * Brings up private RealtimeKit services, then runs this same program under setpriv as an
 * unprivileged user and hands back its exit code. The services live in a local object, so the call
 * blocks until the child is done.
 */
#include "bench/realtimekit_run.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "tests/realtime/realtimekit_services.h"

namespace bench_support {

int runAsNobodyWithRealtimeKit(int argc, char** argv) {
    if (const QString why = realtime_test::RealRealtimeKit::unavailableBecause(); !why.isEmpty()) {
        std::fprintf(stderr, "console_tick_timing: %s\n", qPrintable(why));
        return 1;
    }
    // Declared before the services so that it outlives them: the folder is removed only after they
    // are destroyed.
    QTemporaryDir folder;
    const realtime_test::RealRealtimeKit services(folder.path());
    if (!services.failure().isEmpty()) {
        std::fprintf(stderr, "console_tick_timing: %s\n", qPrintable(services.failure()));
        return 1;
    }
    // The bare "--" ends setpriv's own options; what follows is the program and its arguments.
    QStringList arguments{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                          QStringLiteral("--clear-groups"), QStringLiteral("--"),
                          QString::fromLocal8Bit(argv[0])};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--realtimekit") != 0) {
            arguments << QString::fromLocal8Bit(argv[i]);
        }
    }
    arguments << QStringLiteral("--ask-realtimekit");
    QProcess passes;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), services.busAddress());
    passes.setProcessEnvironment(environment);
    passes.setProcessChannelMode(QProcess::ForwardedChannels);
    // The child writes straight to the same stdout, so text still buffered here would otherwise
    // come out after the child's.
    std::fflush(stdout);
    passes.start(QStringLiteral("setpriv"), arguments);
    // -1 waits without a time limit.
    passes.waitForFinished(-1);
    return passes.exitStatus() == QProcess::NormalExit ? passes.exitCode() : 1;
}

}  // namespace bench_support
