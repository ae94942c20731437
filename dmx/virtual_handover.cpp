// The command-line programs carry the real interface; each has a twin linked
// with the virtual one, and --virtual hands the whole command line over to it.
#include "dmx/virtual_handover.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace dmx {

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

void handOverTo(const char* program, const char* caller, char** argv) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path beside = self.parent_path() / program;
    if (!error && std::filesystem::exists(beside)) {
        ::execv(beside.c_str(), argv);
    }
    ::execvp(program, argv);
    std::fprintf(stderr, "%s: cannot start %s: %s\n", caller, program, std::strerror(errno));
}

}  // namespace dmx
