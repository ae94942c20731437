// The hand-over on Linux: the twin replaces this process (execv), found
// beside this program through /proc/self/exe, else on the PATH.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "dmx/virtual_handover.h"

namespace dmx {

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
