// ostrum-upgrade on the interface that is plugged in, through libparlec.so.
// With --virtual it hands over to ostrum-upgrade-virtual, which carries the
// virtual interface.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "flasher/flasher.h"
#include "flasher/flasher_main.h"
#include "hotplug/udev_interface_watch.h"

namespace {

constexpr char kVirtualProgram[] = "ostrum-upgrade-virtual";

bool asksForVirtual(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--") {
            return false;
        }
        if (argument == "--virtual" || argument.starts_with("--virtual=")) {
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
    std::fprintf(stderr, "ostrum-upgrade: cannot start %s: %s\n", kVirtualProgram,
                 std::strerror(errno));
    return flasher::kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    if (asksForVirtual(argc, argv)) {
        return runVirtual(argv);
    }
    return flasher::flasherMain(argc, argv, [](const flasher::Options&) {
        return std::make_unique<hotplug::UdevInterfaceWatch>();
    });
}
