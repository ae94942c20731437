#pragma once

#ifdef _WIN32

namespace testing_support {

// Windows has no user that passes over a file's access control list: the
// thread obeys it already.
class FilePermissionsEnforced {
public:
    FilePermissionsEnforced() = default;
    FilePermissionsEnforced(const FilePermissionsEnforced&) = delete;
    FilePermissionsEnforced& operator=(const FilePermissionsEnforced&) = delete;
};

}  // namespace testing_support

#else

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testing_support {

// While it lives, the calling thread obeys file permissions even as root,
// which otherwise reads and writes any file and folder: a test of a file the
// technician may not touch then asserts as the CI's root does.
class FilePermissionsEnforced {
public:
    FilePermissionsEnforced() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capget, &header, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        for (const unsigned capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            reduced[capability / kCapabilityBits].effective &=
                ~(1U << (capability % kCapabilityBits));
        }
        syscall(SYS_capset, &header, reduced);
    }
    ~FilePermissionsEnforced() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capset, &header, saved_);
    }
    FilePermissionsEnforced(const FilePermissionsEnforced&) = delete;
    FilePermissionsEnforced& operator=(const FilePermissionsEnforced&) = delete;

private:
    static constexpr unsigned kCapabilityBits = 32;
    __user_cap_data_struct saved_[2]{};
};

}  // namespace testing_support

#endif
