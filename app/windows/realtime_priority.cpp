#include "app/realtime_priority.h"

namespace app {

// Nothing stands between the tick and its priority on Windows: the tick's
// thread raises its own.
void offerRealTimePriority() {}

}  // namespace app
