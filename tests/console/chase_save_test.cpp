// Saving a chase over the file that was there, on a file system that makes
// unnamed files and on one that does not: the order in which the save reaches
// the disk, what the file keeps, names as long as the folder takes, and saves
// that fail after their new file exists.
#include <acl/libacl.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/chase_file.h"
#include "console/dmx_console.h"
#include "tests/console/console_fixture.h"
#include "tests/support/system_call_trace.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using console::ChaseFileFault;
using console::DmxConsole;
using console_testing::ConsoleTest;
using console_testing::pageOf;
using console_testing::recordSteps;
using testing_support::SystemCall;
using testing_support::SystemCallTrace;
using testing_support::TemporaryFolder;

// Saves a two-step chase into temporary folders and checks the result from three sides: the system
// calls made, what the file keeps, and the names left in the folder. Each test runs its cases once
// for each kind of file system; a SystemCallTrace that is alive during the save refuses unnamed
// files for the second kind and records the calls in order. The failure test adds a file size
// limit or refused extended attributes, and expects the old chase to stay as it was.
struct FileSystemCase {
    const char* name;
    int unnamedFileError;  // what making an unnamed file fails with, or 0
};

// EOPNOTSUPP is what Linux answers when a file system has no support for unnamed files.
constexpr FileSystemCase kFileSystems[] = {
    {"a file system that makes unnamed files", 0},
    {"a file system that makes no unnamed files", EOPNOTSUPP},
};

// The "user." prefix is the namespace in which ordinary users may set attributes on their own
// files.
constexpr char kAttribute[] = "user.venue";
constexpr char kAttributeValue[] = "house left";
// The owner, another user (nobody) who may also write, and nobody else.
constexpr char kAccessList[] = "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---";

// A file that cannot be opened gives no bytes, which never equals an encoded chase.
Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> folderListing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Returns an empty string when the list cannot be read.
std::string accessListOf(const fs::path& file) {
    const acl_t list = ::acl_get_file(file.c_str(), ACL_TYPE_ACCESS);
    if (list == nullptr) {
        return {};
    }
    // Numeric ids keep the text independent of the user names known on the machine.
    char* text = ::acl_to_any_text(list, nullptr, ',', TEXT_NUMERIC_IDS);
    std::string result = text != nullptr ? text : "";
    ::acl_free(text);
    ::acl_free(list);
    return result;
}

bool setAccessList(const fs::path& file, const char* text) {
    const acl_t list = ::acl_from_text(text);
    const bool set = list != nullptr && ::acl_set_file(file.c_str(), ACL_TYPE_ACCESS, list) == 0;
    ::acl_free(list);
    return set;
}

// Values of more than 256 bytes do not fit the buffer and come back as nothing, just like a
// missing attribute.
std::optional<std::string> attributeOf(const fs::path& file, const char* name) {
    std::string value(256, '\0');
    const ssize_t size = ::getxattr(file.c_str(), name, value.data(), value.size());
    if (size < 0) {
        return std::nullopt;
    }
    // The size returned counts only the stored bytes, so "house left" comes back as 10 characters
    // without the padding.
    value.resize(static_cast<std::size_t>(size));
    return value;
}

// Stores the value without its terminating zero, matching what attributeOf returns. Flags of 0
// create the attribute or replace it.
bool setAttribute(const fs::path& file, const char* name, const char* value) {
    return ::setxattr(file.c_str(), name, value, std::char_traits<char>::length(value), 0) == 0;
}

// A failed stat is recorded as a test failure, but the test goes on with a zeroed status.
struct stat statusOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info;
}

// Writes larger than `limit` bytes fail with EFBIG while it lives, instead of
// ending the process with SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // Only the soft limit is lowered. The hard limit stays, because a process without
        // privileges could not raise it again in the destructor.
        const rlimit limited{limit, previous_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        // Restored after the limit, so no write can meet the low limit while the signal has its
        // old action again.
        std::signal(SIGXFSZ, previousHandler_);
    }
    // A copy would restore the limit and the handler a second time, so copying is ruled out.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int);
};

class ChaseSaveTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        console_ = std::make_unique<DmxConsole>(storage_, *session_);
        console_->setUp();
        recordSteps(*console_, {pageOf(40), pageOf(50)});
        // Drops what setting up and recording sent, so a later check for no reports covers only
        // the save.
        device_->clearRecords();
    }
    void TearDown() override {
        console_.reset();
        ConsoleTest::TearDown();
    }

    // One step of page 1, 178 bytes, so old and new content differ in both size and values.
    static fs::path writeOldChase(const TemporaryFolder& folder, const std::string& name) {
        return folder.write(name, console::encodeChaseFile({0, 0, {pageOf(1)}}));
    }
    // What the console from SetUp must write: its two recorded steps, with speed and fade time 0
    // because the tests never move them.
    static Bytes newChase() {
        return console::encodeChaseFile({0, 0, {pageOf(40), pageOf(50)}});
    }

    std::unique_ptr<DmxConsole> console_;
};

TEST_F(ChaseSaveTest, TheNewContentIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
    for (const FileSystemCase& fileSystem : kFileSystems) {
        SCOPED_TRACE(fileSystem.name);
        const TemporaryFolder folder;
        const fs::path file = writeOldChase(folder, "show.mqk");
        std::vector<SystemCall> calls;
        {
            SystemCallTrace trace;
            trace.refuseUnnamedFiles(fileSystem.unnamedFileError);
            ASSERT_TRUE(console_->save(file).ok());
            // Copied out while the trace is still alive, as the checks come after its scope.
            calls = trace.calls();
        }
        EXPECT_EQ(fileBytes(file), newChase());
        // Canonical paths, because the temporary folder may itself be reached through a symbolic
        // link.
        const auto rename =
            std::find(calls.begin(), calls.end(),
                      SystemCall{SystemCall::Kind::Rename, fs::canonical(file).string()});
        ASSERT_NE(rename, calls.end()) << "the new file is renamed over the chase";
        // Looks only at the calls before the rename. A sync that came after it could leave the
        // name pointing at content not yet on disk when the power fails.
        EXPECT_TRUE(std::any_of(calls.begin(), rename, [](const SystemCall& call) {
            return call.kind == SystemCall::Kind::SyncFile;
        })) << "the new content is on disk before it takes the old one's place";
        // The search starts at the rename, so an earlier sync of the folder does not count.
        EXPECT_NE(std::find(rename, calls.end(),
                            SystemCall{SystemCall::Kind::SyncFolder,
                                       fs::canonical(folder.path()).string()}),
                  calls.end())
            << "the folder is synced after the rename, so a power loss cannot undo it";
    }
}

TEST_F(ChaseSaveTest, TheFileKeepsItsAccessListAttributesOwnerAndMode) {
    for (const FileSystemCase& fileSystem : kFileSystems) {
        SCOPED_TRACE(fileSystem.name);
        const TemporaryFolder folder;
        const fs::path file = writeOldChase(folder, "show.mqk");
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        // The access list comes after the chmod, because a chmod on a file with a list would
        // change the list's mask.
        if (!setAttribute(file, kAttribute, kAttributeValue) || !setAccessList(file, kAccessList)) {
            GTEST_SKIP() << "the test folder's file system keeps no access lists or attributes";
        }
        const std::string accessList = accessListOf(file);
        // Read after the access list is set, since the list's mask shows as the group bits: the
        // mode is then 0660 and no longer 0640.
        const struct stat before = statusOf(file);
        {
            SystemCallTrace trace;
            trace.refuseUnnamedFiles(fileSystem.unnamedFileError);
            ASSERT_TRUE(console_->save(file).ok());
        }
        EXPECT_EQ(fileBytes(file), newChase());
        EXPECT_EQ(accessListOf(file), accessList);
        EXPECT_EQ(attributeOf(file, kAttribute), kAttributeValue);
        const struct stat after = statusOf(file);
        // The old file still exists while the new one is made, so the two cannot share an inode
        // number.
        EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the old one's place";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(folderListing(folder.path()), std::set<std::string>{"show.mqk"});
    }
}

TEST_F(ChaseSaveTest, NamesAsLongAsTheFolderTakesAreSaved) {
    std::string lanterns;
    // Eighty characters make 240 bytes, so with the extension the name takes 244 bytes but only 84
    // characters. The limit on names counts bytes.
    for (int i = 0; i < 80; ++i) {
        lanterns += "\u706f";  // three bytes in UTF-8
    }
    // The last name leaves no room at all: a temporary name made by adding even one character to
    // it would be refused.
    const std::string names[] = {
        std::string(240, 'a') + ".mqk",
        lanterns + ".mqk",
        std::string(251, 'b') + ".mqk",  // 255 bytes, the longest name a folder takes
    };
    for (const FileSystemCase& fileSystem : kFileSystems) {
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(fileSystem.name) + ", a name of " +
                         std::to_string(name.size()) + " bytes");
            const TemporaryFolder folder;
            SystemCallTrace trace;
            trace.refuseUnnamedFiles(fileSystem.unnamedFileError);
            // No file has this name yet, so these saves create one instead of replacing it.
            const console::ChaseFileStatus status = console_->save(folder.path() / name);
            ASSERT_TRUE(status.ok()) << console::describe(status);
            EXPECT_EQ(fileBytes(folder.path() / name), newChase());
            EXPECT_EQ(folderListing(folder.path()), std::set<std::string>{name});
        }
    }
}

TEST_F(ChaseSaveTest, SavingThroughASymbolicLinkReplacesTheFileItPointsTo) {
    for (const FileSystemCase& fileSystem : kFileSystems) {
        SCOPED_TRACE(fileSystem.name);
        // The link and its target are in separate folders, so a new file put beside the link
        // instead of beside the target shows in the listings.
        const TemporaryFolder shows;
        const TemporaryFolder links;
        const fs::path file = writeOldChase(shows, "show.mqk");
        const fs::path link = links.path() / "tonight.mqk";
        fs::create_symlink(file, link);
        std::vector<SystemCall> calls;
        {
            SystemCallTrace trace;
            trace.refuseUnnamedFiles(fileSystem.unnamedFileError);
            ASSERT_TRUE(console_->save(link).ok());
            calls = trace.calls();
        }
        // A rename onto the link's own path would replace the link with a regular file and leave
        // the old chase where it was.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), file);
        EXPECT_EQ(fileBytes(file), newChase());
        EXPECT_EQ(folderListing(shows.path()), std::set<std::string>{"show.mqk"});
        EXPECT_EQ(folderListing(links.path()), std::set<std::string>{"tonight.mqk"});
        // The folder synced is the one the file is in.
        EXPECT_NE(std::find(calls.begin(), calls.end(),
                            SystemCall{SystemCall::Kind::SyncFolder,
                                       fs::canonical(shows.path()).string()}),
                  calls.end());
    }
}

TEST_F(ChaseSaveTest, ASaveThatFailsAfterItsNewFileExistsLeavesOnlyTheOldFile) {
    const struct {
        const char* name;
        rlim_t fileSizeLimit;       // RLIM_INFINITY: none
        int extendedAttributeError;  // what setting one on the new file fails with, or 0
        ChaseFileFault fault;
        int error;
    } cases[] = {
        {"the file size limit stops the write", 100, 0, ChaseFileFault::System, EFBIG},
        {"the new file cannot have the old one's attributes", RLIM_INFINITY, ENOTSUP,
         ChaseFileFault::AttributesNotKept, ENOTSUP},
    };
    for (const FileSystemCase& fileSystem : kFileSystems) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(fileSystem.name) + ": " + c.name);
            const TemporaryFolder folder;
            const fs::path file = writeOldChase(folder, "show.mqk");
            // Gives the save an attribute to carry over, which the second case then refuses on the
            // new file.
            if (!setAttribute(file, kAttribute, kAttributeValue)) {
                GTEST_SKIP() << "the test folder's file system keeps no extended attributes";
            }
            const Bytes oldBytes = fileBytes(file);
            console::ChaseFileStatus status;
            {
                SystemCallTrace trace;
                trace.refuseUnnamedFiles(fileSystem.unnamedFileError);
                trace.refuseExtendedAttributes(c.extendedAttributeError);
                // Set only now, because the old file's 178 bytes would themselves break the limit
                // of 100. The new chase needs 320 bytes, so its write is stopped partway.
                const FileSizeLimit limit(c.fileSizeLimit);
                status = console_->save(file);
            }
            EXPECT_EQ(status.fault, c.fault);
            EXPECT_EQ(status.error, c.error);
            EXPECT_FALSE(console::describe(status).empty());
            EXPECT_EQ(fileBytes(file), oldBytes);
            EXPECT_EQ(attributeOf(file, kAttribute), kAttributeValue);
            // A named temporary file left by the failed save would show up here.
            EXPECT_EQ(folderListing(folder.path()), std::set<std::string>{"show.mqk"});
            EXPECT_TRUE(device_->sentReports().empty());
        }
    }
}

}  // namespace
