// ostrum-ola-bridge on the interface that is plugged in, through libparlec.so,
// following it through udev (or, where udev cannot be reached, by asking the
// device search a few times a second).
// With --virtual it hands over to ostrum-ola-bridge-virtual, which carries the
// virtual interface.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "hotplug/udev_interface_watch.h"
#include "olabridge/bridge_main.h"
#include "olabridge/polled_interface_watch.h"

namespace {

constexpr char kVirtualProgram[] = "ostrum-ola-bridge-virtual";

bool asksForVirtual(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--virtual") == 0) {
            return true;
        }
    }
    return false;
}

// The virtual program beside this one, or by name on the PATH.
int runVirtual(char** argv) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path beside = self.parent_path() / kVirtualProgram;
    if (!error && std::filesystem::exists(beside)) {
        ::execv(beside.c_str(), argv);
    }
    ::execvp(kVirtualProgram, argv);
    std::fprintf(stderr, "ostrum-ola-bridge: cannot start %s: %s\n", kVirtualProgram,
                 std::strerror(errno));
    return olabridge::kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    if (asksForVirtual(argc, argv)) {
        return runVirtual(argv);
    }
    std::unique_ptr<dmx::InterfaceWatch> watch = std::make_unique<hotplug::UdevInterfaceWatch>();
    if (watch->fileDescriptor() < 0) {
        watch = std::make_unique<olabridge::PolledInterfaceWatch>();
    }
    return olabridge::bridgeMain(argc, argv, *watch);
}
