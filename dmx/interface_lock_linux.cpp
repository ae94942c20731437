// flock(LOCK_EX | LOCK_NB) on the interface's hidraw node. The lock is the
// open file description's, so a second program (or a second opening in this
// one) is refused, and the kernel lets it go when the holder ends, however it
// ends. Who holds it is read from /proc/locks, which every user may read, and
// else from the descriptors in /proc this user may see.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "dmx/interface_lock.h"

namespace dmx {

namespace {

namespace fs = std::filesystem;

constexpr int kHexBase = 16;

// "ostrum-ola-bridge" from the program's command line; the kernel's 15-byte
// name where the command line is not readable.
std::string programName(long pid) {
    const fs::path process = fs::path("/proc") / std::to_string(pid);
    std::ifstream cmdline(process / "cmdline");
    std::string first;
    if (std::getline(cmdline, first, '\0') && !first.empty()) {
        return fs::path(first).filename().string();
    }
    std::ifstream comm(process / "comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// A line of /proc/locks: "1: FLOCK  ADVISORY  WRITE 4242 00:05:1234 0 EOF";
// a waiter's line has "->" after the number and is skipped.
std::optional<long> flockHolder(const struct stat& node) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, advisory, access, place;
        long pid = 0;
        if (!(fields >> number >> kind >> advisory >> access >> pid >> place) || kind != "FLOCK") {
            continue;
        }
        const std::size_t first = place.find(':');
        const std::size_t second = place.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        try {
            const unsigned long majorNumber = std::stoul(place.substr(0, first), nullptr, kHexBase);
            const unsigned long minorNumber =
                std::stoul(place.substr(first + 1, second - first - 1), nullptr, kHexBase);
            const unsigned long inode = std::stoul(place.substr(second + 1));
            if (majorNumber == major(node.st_dev) && minorNumber == minor(node.st_dev) &&
                inode == node.st_ino) {
                return pid;
            }
        } catch (const std::exception&) {
            continue;
        }
    }
    return std::nullopt;
}

// Another process with the node open, among those this user may look into.
std::optional<long> processWithNodeOpen(const fs::path& node) {
    std::error_code error;
    const fs::path target = fs::canonical(node, error);
    if (error) {
        return std::nullopt;
    }
    const long self = ::getpid();
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        const std::string name = process.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos ||
            std::stol(name) == self) {
            continue;
        }
        std::error_code unreadable;
        for (const fs::directory_entry& fd :
             fs::directory_iterator(process.path() / "fd", unreadable)) {
            std::error_code notALink;
            if (fs::read_symlink(fd.path(), notALink) == target) {
                return std::stol(name);
            }
        }
    }
    return std::nullopt;
}

std::string describeHolder(const std::string& path, const struct stat& node) {
    std::optional<long> pid = flockHolder(node);
    if (!pid) {
        pid = processWithNodeOpen(path);
    }
    if (!pid) {
        return {};
    }
    const std::string name = programName(*pid);
    return (name.empty() ? std::string("a program") : name) + " (pid " + std::to_string(*pid) + ")";
}

}  // namespace

void InterfaceLock::release() {
    if (native_ != kNone) {
        ::close(static_cast<int>(native_));  // the lock goes with the descriptor
        native_ = kNone;
    }
}

LockAttempt lockInterface(const std::string& path) {
    LockAttempt attempt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return attempt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        attempt.lock = InterfaceLock(fd);
        return attempt;
    }
    const int why = errno;
    struct stat node {};
    const bool known = ::fstat(fd, &node) == 0;
    ::close(fd);
    if (why == EWOULDBLOCK) {
        attempt.refused = true;
        attempt.holder = known ? describeHolder(path, node) : std::string();
    }
    return attempt;
}

}  // namespace dmx
