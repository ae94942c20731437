#pragma once

#include <QDBusConnection>
#include <functional>

#include "console/tick_scheduling.h"

namespace realtime {

// The bus RealtimeKit is asked on: the system bus for the program, a private
// bus in the tests.
using BusConnection = std::function<QDBusConnection()>;

// Asks RealtimeKit (org.freedesktop.RealtimeKit1) to give the thread
// `threadId` of this process SCHED_FIFO at `priority`, as audio programs do.
// The service demands a CPU-time limit on real-time threads first, so
// RLIMIT_RTTIME is set to the limit it announces (RTTimeUSecMax) before the
// call. Blocks for one round trip or two; callable from any thread.
console::RealTimeGrant askRealtimeKit(const QDBusConnection& bus, pid_t threadId, int priority);

// The tick's broker: askRealtimeKit on the bus `connect` gives.
console::RealTimeBroker realtimeKitBroker(BusConnection connect = QDBusConnection::systemBus);

}  // namespace realtime
