/*
 * Obtains real-time scheduling for a thread through blocking D-Bus calls to RealtimeKit. The
 * request first reads the service's CPU-time limit, then applies it to this process, and only then
 * asks for the thread to be promoted. A step that fails ends the sequence with a refusal whose
 * text tells the cause. The broker wraps the same request for callers that know only a thread id
 * and a priority.
 */
#include "realtime/realtimekit_client.h"

#include <sys/resource.h>

#include <QDBusMessage>
#include <QDBusVariant>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace realtime {

namespace {

const QString kService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kPath = QStringLiteral("/org/freedesktop/RealtimeKit1");
const QString kInterface = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kRtTimeProperty = QStringLiteral("RTTimeUSecMax");
const QString kServiceUnknown = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");

// The service answers at once or is started on demand by the bus; a tick held
// up longer than this skips deadlines rather than waiting on a stuck service.
constexpr int kCallTimeoutMs = 1000;

console::RealTimeGrant refusal(const std::string& why) {
    return {false, "RealtimeKit " + why};
}

std::string textOf(const QDBusMessage& error) {
    return (error.errorName() + QStringLiteral(": ") + error.errorMessage()).toStdString();
}

// An unknown service gets plain wording of its own, since it means nothing on the bus could
// answer. Other errors, a timed-out call included, keep their D-Bus name and message in the text.
console::RealTimeGrant refusalOf(const QDBusMessage& error) {
    if (error.errorName() == kServiceUnknown) {
        return refusal("is not running on the bus");
    }
    return refusal("refused (" + textOf(error) + ")");
}

// RLIMIT_RTTIME in microseconds: the CPU time a real-time thread may take
// without blocking before the kernel signals it. RealtimeKit grants nothing to
// a process without one at most its own.
bool limitRealTimeCpu(rlim_t microseconds, std::string& failure) {
    rlimit current{};
    // A lower hard limit is kept, since an unprivileged process may not raise it and setrlimit
    // would fail. With 200000 demanded, a hard limit of 100000 stays, while 500000 or no limit is
    // brought down to 200000.
    if (getrlimit(RLIMIT_RTTIME, &current) == 0 && current.rlim_max != RLIM_INFINITY &&
        current.rlim_max <= microseconds && current.rlim_cur <= current.rlim_max) {
        return true;  // already as tight as the service demands
    }
    // Soft and hard limit are both lowered, for the whole process. This stays in force even if the
    // service then refuses the thread.
    const rlimit demanded{microseconds, microseconds};
    if (setrlimit(RLIMIT_RTTIME, &demanded) != 0) {
        failure = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

console::RealTimeGrant askRealtimeKit(const QDBusConnection& bus, pid_t threadId, int priority) {
    if (!bus.isConnected()) {
        return refusal("cannot be reached: no bus (" + bus.lastError().message().toStdString() +
                       ")");
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kInterface << kRtTimeProperty;
    const QDBusMessage limitReply = bus.call(get, QDBus::Block, kCallTimeoutMs);
    if (limitReply.type() != QDBusMessage::ReplyMessage || limitReply.arguments().isEmpty()) {
        return refusalOf(limitReply);
    }
    // Properties.Get wraps the value in a variant, so it is unwrapped before conversion. A value
    // that is not a number converts to 0 and is refused below.
    const qlonglong maxRtTime =
        qvariant_cast<QDBusVariant>(limitReply.arguments().constFirst()).variant().toLongLong();
    if (maxRtTime <= 0) {
        return refusal("announces no usable CPU-time limit (" + std::to_string(maxRtTime) + ")");
    }
    std::string failure;
    if (!limitRealTimeCpu(static_cast<rlim_t>(maxRtTime), failure)) {
        return refusal("demands RLIMIT_RTTIME " + std::to_string(maxRtTime) +
                       " us, which could not be set (" + failure + ")");
    }

    QDBusMessage make = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("MakeThreadRealtime"));
    // The casts fix the D-Bus argument types: the method takes an unsigned 64-bit thread id and an
    // unsigned 32-bit priority, and a plain int would be sent as a signed type that does not
    // match.
    make << static_cast<qulonglong>(threadId) << static_cast<uint>(priority);
    const QDBusMessage madeReply = bus.call(make, QDBus::Block, kCallTimeoutMs);
    if (madeReply.type() != QDBusMessage::ReplyMessage) {
        return refusalOf(madeReply);
    }
    return {true,
            "granted by RealtimeKit (with RLIMIT_RTTIME " + std::to_string(maxRtTime) + " us)"};
}

console::RealTimeBroker realtimeKitBroker(BusConnection connect) {
    // The connection is fetched anew for each request, on the thread that makes it, not when the
    // broker is built.
    return [connect = std::move(connect)](pid_t threadId, int priority) {
        return askRealtimeKit(connect(), threadId, priority);
    };
}

}  // namespace realtime
