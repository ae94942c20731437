#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace realtime_test {

// A message bus of the caller's own: a socket in `folder`, any name may be
// owned and any message sent, nothing is activated. `type` is "session" or
// "system"; the services of the system bus (polkitd, rtkit-daemon) are given
// this bus's address as theirs.
class PrivateBus {
public:
    explicit PrivateBus(const QString& folder, const QString& type = QStringLiteral("session"));
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const QString& address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

// The stand-in RealtimeKit (fake_realtimekit) on a private session bus, until
// destroyed: it grants or refuses without touching any scheduling, and
// records every call in `record`.
class StandInService {
public:
    StandInService(const QString& busAddress, const QString& record, QStringList options);
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    bool ready() const { return ready_; }

private:
    QProcess process_;
    bool ready_ = false;
};

// Debian's RealtimeKit (rtkit-daemon) and polkitd on a private system bus,
// until destroyed. polkitd runs in a mount namespace of its own, in which its
// rules folder /etc/polkit-1/rules.d is a folder in `folder` holding one rule:
// RealtimeKit's actions are allowed to anyone. The system's own rules are left
// as they are. Needs root, as both services start as root and drop to their
// own users.
class RealRealtimeKit {
public:
    // Why the services cannot run here, or an empty text when they can.
    static QString unavailableBecause();

    RealRealtimeKit(const QString& folder, const QStringList& rtkitOptions = {});
    ~RealRealtimeKit();
    RealRealtimeKit(const RealRealtimeKit&) = delete;
    RealRealtimeKit& operator=(const RealRealtimeKit&) = delete;

    // Empty once both services are on the bus; what went wrong otherwise.
    const QString& failure() const { return failure_; }
    const QString& busAddress() const { return bus_.address(); }
    // Whether rtkit-daemon has said `line` on standard error, waiting a while
    // for it; `said` gets all it said.
    bool rtkitSays(const QString& line, QString* said = nullptr);

private:
    PrivateBus bus_;
    QProcess polkitd_;
    QProcess rtkit_;
    QString rtkitOutput_;
    QString failure_;
};

}  // namespace realtime_test
