#pragma once

namespace bench_support {

// As root: starts Debian's rtkit-daemon and polkitd on a private system bus
// with a rule allowing RealtimeKit (tests/realtime/realtimekit_services.h),
// and runs this program again as nobody, with the same arguments but
// --realtimekit, and with --ask-realtimekit, on that bus; what it prints comes
// out here. Returns its exit status.
int runAsNobodyWithRealtimeKit(int argc, char** argv);

}  // namespace bench_support
