#pragma once

#include <string>
#include <vector>

namespace testing_support {

// A file system call the program made, as the test sees it.
struct SystemCall {
    enum class Kind { SyncFile, SyncFolder, Rename };
    Kind kind;
    std::string path;  // what was synced, or the name a rename gave

    bool operator==(const SystemCall&) const = default;
};

// While it lives, the process's syncs and renames are recorded, and unnamed
// files (O_TMPFILE) or extended attributes may be refused as a file system
// without them refuses them; every call still reaches the kernel otherwise.
// It stands in for the C library's functions of the same names, so only a
// test program of its own links system_call_trace.cpp.
class SystemCallTrace {
public:
    SystemCallTrace();
    ~SystemCallTrace();
    SystemCallTrace(const SystemCallTrace&) = delete;
    SystemCallTrace& operator=(const SystemCallTrace&) = delete;

    void refuseUnnamedFiles(int error);
    void refuseExtendedAttributes(int error);
    std::vector<SystemCall> calls() const;
};

}  // namespace testing_support
