/*
 * Replaces fsync, fdatasync, renameat, openat and fsetxattr in the program it is linked into, and
 * reaches the kernel through syscall(), which does not lead back to these definitions. Syncs and
 * successful renames pass through record() into one process-wide TraceState; opens of unnamed
 * files and fsetxattr first ask refusal() whether to fail instead. A SystemCallTrace object
 * switches that state on and off, so outside its life nothing is recorded or refused. The state is
 * read and written under its mutex.
 */
#include "tests/support/system_call_trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <filesystem>
#include <mutex>

namespace testing_support {

namespace {

struct TraceState {
    std::mutex mutex;
    bool active = false;
    int unnamedFileError = 0;
    int extendedAttributeError = 0;
    std::vector<SystemCall> calls;
};

TraceState& state() {
    static TraceState traced;
    return traced;
}

// A link that cannot be read gives an empty path instead of an exception.
std::string pathOf(int fd) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string();
}

void record(SystemCall::Kind kind, std::string path) {
    TraceState& traced = state();
    const std::lock_guard lock(traced.mutex);
    if (traced.active) {
        traced.calls.push_back({kind, std::move(path)});
    }
}

// A descriptor that fstat cannot read counts as a file. The wrappers call this before the kernel
// does the work, so a sync that then fails is in the trace too.
void recordSync(int fd) {
    struct stat info {};
    const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    record(folder ? SystemCall::Kind::SyncFolder : SystemCall::Kind::SyncFile, pathOf(fd));
}

// The member pointer picks the refusal to look up; 0 lets the call through.
int refusal(int TraceState::*error) {
    TraceState& traced = state();
    const std::lock_guard lock(traced.mutex);
    return traced.active ? traced.*error : 0;
}

int failWith(int error) {
    errno = error;
    return -1;
}

}  // namespace

SystemCallTrace::SystemCallTrace() {
    const std::lock_guard lock(state().mutex);
    state().active = true;
}

// Resets the refusals and the calls, so the next trace starts empty. Two traces must not overlap:
// the first to end would wipe the other's.
SystemCallTrace::~SystemCallTrace() {
    TraceState& traced = state();
    const std::lock_guard lock(traced.mutex);
    traced.active = false;
    traced.unnamedFileError = 0;
    traced.extendedAttributeError = 0;
    traced.calls.clear();
}

void SystemCallTrace::refuseUnnamedFiles(int error) {
    const std::lock_guard lock(state().mutex);
    state().unnamedFileError = error;
}

void SystemCallTrace::refuseExtendedAttributes(int error) {
    const std::lock_guard lock(state().mutex);
    state().extendedAttributeError = error;
}

std::vector<SystemCall> SystemCallTrace::calls() const {
    const std::lock_guard lock(state().mutex);
    return state().calls;
}

}  // namespace testing_support

using testing_support::SystemCall;

extern "C" {

int fsync(int fd) {
    testing_support::recordSync(fd);
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

int fdatasync(int fd) {
    testing_support::recordSync(fd);
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName) {
    const int result = static_cast<int>(::syscall(SYS_renameat, oldFolder, oldName, newFolder, newName));
    // A failed rename leaves no record. With AT_FDCWD the new name is kept as given; otherwise its
    // folder's path goes in front, so "x" in /tmp/a is recorded as /tmp/a/x.
    if (result == 0) {
        const std::string folder =
            newFolder == AT_FDCWD ? std::string() : testing_support::pathOf(newFolder) + "/";
        testing_support::record(SystemCall::Kind::Rename, folder + newName);
    }
    return result;
}

int openat(int folder, const char* name, int flags, ...) {
    mode_t mode = 0;
    // O_TMPFILE includes the O_DIRECTORY bit, so the whole mask is compared: a plain O_DIRECTORY
    // open must not pass for an unnamed file. The caller passes a mode only with these flags.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        if (const int error = testing_support::refusal(&testing_support::TraceState::unnamedFileError)) {
            return testing_support::failWith(error);
        }
    }
    return static_cast<int>(::syscall(SYS_openat, folder, name, flags, mode));
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    if (const int error =
            testing_support::refusal(&testing_support::TraceState::extendedAttributeError)) {
        return testing_support::failWith(error);
    }
    return static_cast<int>(::syscall(SYS_fsetxattr, fd, name, value, size, flags));
}

}  // extern "C"
