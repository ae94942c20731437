// The Linux side of the whole-file replacement: a new file in the target's
// folder, written and synced, given the old file's attributes, renamed over
// the target, and then the folder synced so that the rename itself survives a
// power loss.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dmx/file_descriptor.h"
#include "dmx/file_replacement.h"

namespace dmx {

namespace {

namespace fs = std::filesystem;

// A new file gets what the umask leaves of read and write for everybody, as
// any program's new file does.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;
constexpr int kTemporaryNameAttempts = 100;
// The temporary name does not grow with the target's, so any name the folder
// takes can be saved: a hidden prefix and a few random letters.
constexpr std::string_view kTemporaryPrefix = ".ostrum-";
constexpr int kTemporaryNameLetters = 8;
constexpr std::string_view kAccessListAttribute = "system.posix_acl_access";
constexpr std::string_view kUserAttributePrefix = "user.";

ReplacementStatus systemFailure(int error) {
    return {ReplacementFault::System, error};
}

int writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

std::string randomTemporaryName() {
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::minstd_rand noise{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string name(kTemporaryPrefix);
    for (int i = 0; i < kTemporaryNameLetters; ++i) {
        name += kLetters[pick(noise)];
    }
    return name;
}

// The new content's file until it takes the target's place: unnamed where the
// file system can make one (then a failure or a crash before the rename
// leaves nothing behind), else under a short hidden name beside the target.
class NewFile {
public:
    // Returns 0, or the error number that kept the file from being made.
    int create(int folder) {
        file_.emplace(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode));
        if (file_->valid()) {
            return 0;
        }
        // Older kernels and some file systems cannot make an unnamed file.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return errno;
        }
        return createNamed(folder);
    }

    int fd() const { return file_->get(); }
    const std::string& name() const { return name_; }

    // Gives an unnamed file its temporary name, so that it can be renamed.
    int link(int folder) {
        if (!name_.empty()) {
            return 0;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(file_->get());
        for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
            const std::string name = randomTemporaryName();
            int result = ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW);
            if (result != 0 && errno == ENOENT) {
                // No /proc: only a process that may look up any file links by descriptor.
                result = ::linkat(file_->get(), "", folder, name.c_str(), AT_EMPTY_PATH);
            }
            if (result == 0) {
                name_ = name;
                return 0;
            }
            if (errno != EEXIST) {
                return errno;
            }
        }
        return EEXIST;
    }

    int close() { return file_->close(); }

    // Leaves the folder as it was before the save.
    void discard(int folder) {
        static_cast<void>(file_->close());
        if (!name_.empty()) {
            static_cast<void>(::unlinkat(folder, name_.c_str(), 0));
        }
    }

private:
    int createNamed(int folder) {
        for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
            const std::string name = randomTemporaryName();
            file_.emplace(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                   kNewFileMode));
            if (file_->valid()) {
                name_ = name;
                return 0;
            }
            if (errno != EEXIST) {
                return errno;
            }
        }
        return EEXIST;
    }

    std::optional<FileDescriptor> file_;
    std::string name_;
};

// Returns 0, or why the attribute could not be read from `from` or set on `to`.
int copyAttribute(int from, int to, const char* name) {
    std::vector<char> value;
    for (;;) {
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0) {
            return errno == ENODATA ? 0 : errno;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t read = ::fgetxattr(from, name, value.data(), value.size());
        if (read >= 0) {
            value.resize(static_cast<std::size_t>(read));
            break;
        }
        if (errno != ERANGE) {
            return errno;
        }
    }
    return ::fsetxattr(to, name, value.data(), value.size(), 0) == 0 ? 0 : errno;
}

// The names of the file's extended attributes, or nothing where the file
// system keeps none.
int attributeNames(int fd, std::vector<std::string>& names) {
    std::vector<char> list;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            return errno == ENOTSUP ? 0 : errno;
        }
        list.resize(static_cast<std::size_t>(size));
        const ssize_t read = ::flistxattr(fd, list.data(), list.size());
        if (read >= 0) {
            list.resize(static_cast<std::size_t>(read));
            break;
        }
        if (errno != ERANGE) {
            return errno;
        }
    }
    for (std::size_t at = 0; at < list.size();) {
        names.emplace_back(list.data() + at);
        at += names.back().size() + 1;
    }
    return 0;
}

// The user's own attributes and the access list. Others (security labels,
// trusted attributes) belong to the system, which sets them on the new file
// itself or keeps them from ordinary users.
int copyExtendedAttributes(int from, int to) {
    std::vector<std::string> names;
    if (const int error = attributeNames(from, names); error != 0) {
        return error;
    }
    bool hasAccessList = false;
    for (const std::string& name : names) {
        if (name == kAccessListAttribute) {
            hasAccessList = true;
        } else if (std::string_view(name).starts_with(kUserAttributePrefix)) {
            if (const int error = copyAttribute(from, to, name.c_str()); error != 0) {
                return error;
            }
        }
    }
    // Last: setting the mode after the access list would change its mask.
    return hasAccessList ? copyAttribute(from, to, kAccessListAttribute.data()) : 0;
}

ReplacementStatus keepAttributes(int fd, int existingFd, const struct stat& existing) {
    // Only root gives the new file another user's ownership; a member of the
    // file's group still keeps the group.
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
        // Neither: the new file has this user's own group.
    }
    if (::fchmod(fd, existing.st_mode & kPermissionBits) != 0) {
        return systemFailure(errno);
    }
    if (const int error = copyExtendedAttributes(existingFd, fd); error != 0) {
        return {ReplacementFault::AttributesNotKept, error};
    }
    return {};
}

fs::path resolvedTarget(const fs::path& chosen) {
    // Saving through a symbolic link replaces the file it points to, not the link.
    std::error_code error;
    if (fs::is_symlink(chosen, error)) {
        fs::path resolved = fs::weakly_canonical(chosen, error);
        if (!error) {
            return resolved;
        }
    }
    return chosen;
}

// The folder, readable where it may be so that it can be synced.
int openFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) {
        return fd;
    }
    return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool isPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

// What a plain write would be allowed to do: the file opens for writing.
// The descriptor also reads its attributes.
int openExistingForWriting(int folder, const std::string& name) {
    return ::openat(folder, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

ReplacementStatus writeAndRename(int folder, const std::string& name, NewFile& file,
                                 std::span<const std::uint8_t> bytes) {
    int error = writeAll(file.fd(), bytes);
    if (error == 0 && ::fsync(file.fd()) != 0) {
        error = errno;
    }
    if (error == 0) {
        error = file.link(folder);
    }
    if (const int closeError = file.close(); error == 0) {
        error = closeError;
    }
    if (error == 0 && ::renameat(folder, file.name().c_str(), folder, name.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        file.discard(folder);
        return systemFailure(error);
    }
    return {};
}

}  // namespace

ReplacementStatus replaceFileContent(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const fs::path target = fs::absolute(resolvedTarget(path));
    const FileDescriptor folder(openFolder(target.parent_path()));
    if (!folder.valid()) {
        return systemFailure(errno);
    }
    const std::string name = target.filename().string();
    struct stat existing {};
    const bool exists = ::fstatat(folder.get(), name.c_str(), &existing, 0) == 0;
    if (!exists && errno != ENOENT) {
        return systemFailure(errno);
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        return {ReplacementFault::NotAFile};
    }
    const FileDescriptor old(exists ? openExistingForWriting(folder.get(), name) : -1);
    if (exists && !old.valid()) {
        const int error = errno;
        return {
            isPermissionError(error) ? ReplacementFault::FileNotWritable : ReplacementFault::System,
            error};
    }

    NewFile file;
    if (const int error = file.create(folder.get()); error != 0) {
        return {isPermissionError(error) ? ReplacementFault::FolderNotWritable
                                         : ReplacementFault::System,
                error};
    }
    if (exists) {
        if (const ReplacementStatus kept = keepAttributes(file.fd(), old.get(), existing);
            !kept.ok()) {
            file.discard(folder.get());
            return kept;
        }
    }
    if (const ReplacementStatus written = writeAndRename(folder.get(), name, file, bytes);
        !written.ok()) {
        return written;
    }
    // The new content is in place already; a folder that cannot be synced
    // (some file systems cannot) does not undo the save.
    static_cast<void>(::fsync(folder.get()));
    return {};
}

}  // namespace dmx
