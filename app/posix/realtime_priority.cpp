#include "app/realtime_priority.h"

#include "console/tick_scheduling.h"
#include "realtime/realtimekit_client.h"

namespace app {

// Where the system refuses SCHED_FIFO, the console's tick asks the desktop's
// RealtimeKit on the system bus.
void offerRealTimePriority() {
    console::setRealTimeBroker(realtime::realtimeKitBroker());
}

}  // namespace app
