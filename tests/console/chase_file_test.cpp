// Chase files on disk: the byte layout, the round trip through Save and Open,
// the whole-file replacement, and files that cannot be read or written, which
// leave the console and the file that was there untouched.
#include "console/chase_file.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/console_storage.h"
#include "console/dmx_console.h"
#include "tests/console/console_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using console::ChaseFileFault;
using console::ChasePage;
using console::DmxConsole;
using console_testing::ConsoleTest;
using console_testing::pageOf;
using console_testing::recordSteps;
using testing_support::TemporaryFolder;

ChasePage rampPage(int start) {
    ChasePage page;
    for (std::size_t i = 0; i < page.size(); ++i) {
        page[i] = static_cast<std::uint8_t>(start + static_cast<int>(i));
    }
    return page;
}

// The bytes of a file, or nothing when there is no file (or a folder) there.
std::optional<Bytes> fileBytes(const fs::path& path) {
    if (!fs::is_regular_file(path)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes slice(const Bytes& bytes, std::size_t from, std::size_t to) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

Bytes pageBytes(const ChasePage& page) {
    return Bytes(page.begin(), page.end());
}

std::set<fs::path> folderListing(const fs::path& folder) {
    std::set<fs::path> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        names.insert(entry.path().filename());
    }
    return names;
}

// While it lives, the calling thread obeys file permissions even as root,
// which otherwise writes into any folder.
class FilePermissionsEnforced {
public:
    FilePermissionsEnforced() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capget, &header, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        for (const unsigned capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            reduced[capability / 32].effective &= ~(1U << (capability % 32));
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
    __user_cap_data_struct saved_[2]{};
};

// What a failed Save or Open must not change.
struct ConsoleSnapshot {
    console::ConsoleReadout readout;
    console::ConsolePanel panel;
    std::uint16_t chaseSpeed;
    std::uint16_t fadeTime;
    std::vector<ChasePage> slots;

    bool operator==(const ConsoleSnapshot&) const = default;
};

ConsoleSnapshot snapshotOf(const DmxConsole& console) {
    ConsoleSnapshot snapshot{console.readout(), console.panel(), 0, 0, {}};
    console::ConsoleStorage& storage = console::consoleStorage();
    std::lock_guard lock(storage.mutex);
    const console::ConsoleState& state = storage.state;
    snapshot.chaseSpeed = state.chaseSpeed;
    snapshot.fadeTime = state.fadeTime;
    snapshot.slots.assign(state.steps.begin(), state.steps.begin() + 4);
    return snapshot;
}

class ChaseFileTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        console_ = std::make_unique<DmxConsole>();
        console_->setUp(nullptr);
    }
    void TearDown() override {
        console_.reset();
        ConsoleTest::TearDown();
    }

    // A console that opens the console again, as the menu does.
    void reopenConsole() {
        console_ = std::make_unique<DmxConsole>();
        console_->setUp(nullptr);
        device_->clearRecords();
    }

    TemporaryFolder folder_;
    std::unique_ptr<DmxConsole> console_;
};

TEST_F(ChaseFileTest, SaveWritesTheLayoutAndOpenBringsTheChaseBack) {
    const std::vector<ChasePage> steps = {rampPage(0), pageOf(200), rampPage(100)};
    recordSteps(*console_, steps);
    console_->setChaseSpeed(9);
    console_->setFadeTime(10);
    const fs::path file = folder_.path() / "show.mqk";
    ASSERT_TRUE(console_->save(file).ok());

    const Bytes bytes = fileBytes(file).value();
    ASSERT_EQ(bytes.size(), 462U);
    const std::string type = "Lighting Chase File 1.1";
    EXPECT_EQ(slice(bytes, 0, 23), Bytes(type.begin(), type.end()));
    EXPECT_EQ(slice(bytes, 23, 31), Bytes(8, 0));
    EXPECT_EQ(slice(bytes, 31, 36), (Bytes{3, 9, 0, 10, 0}));
    for (std::size_t s = 0; s < steps.size(); ++s) {
        EXPECT_EQ(slice(bytes, 36 + 142 * s, 36 + 142 * (s + 1)), pageBytes(steps[s])) << s;
    }

    reopenConsole();
    ASSERT_TRUE(console_->open(file).ok());
    const console::ConsoleReadout readout = console_->readout();
    EXPECT_EQ(readout.stepCount, 3);
    EXPECT_EQ(readout.currentStep, 0);
    EXPECT_TRUE(std::equal(readout.bankValues.begin(), readout.bankValues.end(), steps[0].begin()));
    const console::ConsolePanel& panel = console_->panel();
    EXPECT_EQ(panel.speedText, "0'0.5\"");
    EXPECT_EQ(panel.fadeTimeText, "0'1.0\"");
    EXPECT_EQ(panel.speedPosition, 9);
    EXPECT_EQ(panel.fadeTimePosition, 10);
    EXPECT_TRUE(panel.saveEnabled && panel.deleteEnabled && panel.insertEnabled &&
                panel.runEnabled);
    EXPECT_TRUE(panel.stepSelectorEnabled);
    EXPECT_EQ(panel.stepSelectorMaximum, 3);
    // Open sends nothing itself; the next tick carries step 1 to the line.
    EXPECT_TRUE(device_->sentReports().empty());
    tick();
    EXPECT_EQ(lastFrameChaseChannels(), steps[0]);

    // Speed 9: the first step lasts 10 ticks.
    console_->setFadeTime(0);
    console_->runOrStop();
    tick(9);
    EXPECT_EQ(lastFrameChaseChannels(), steps[0]);
    tick();
    EXPECT_EQ(lastFrameChaseChannels(), steps[1]);
}

TEST_F(ChaseFileTest, SaveReplacesTheWholeFileAndKeepsItsPermissions) {
    const fs::path file = folder_.path() / "show.mqk";
    // An older version's file: a longer chase written over an even longer one.
    Bytes old = console::encodeChaseFile({0, 0, {pageOf(1), pageOf(2), pageOf(3)}});
    old.resize(old.size() + 500, 0xEE);
    folder_.write("show.mqk", old);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(console_->open(file).ok()) << "stale bytes after the steps still load";
    EXPECT_EQ(console_->readout().stepCount, 3);

    console_->stepSelectorMoved(2);
    console_->deleteStep();
    ASSERT_TRUE(console_->save(file).ok());

    const Bytes bytes = fileBytes(file).value();
    EXPECT_EQ(bytes.size(), 36U + 142 * 2);
    EXPECT_EQ(slice(bytes, 36 + 142, 36 + 284), pageBytes(pageOf(2)));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640U);
    EXPECT_EQ(folderListing(folder_.path()), std::set<fs::path>{"show.mqk"});

    reopenConsole();
    ASSERT_TRUE(console_->open(file).ok());
    EXPECT_EQ(console_->readout().stepCount, 2);
}

struct BadFileCase {
    const char* name;
    bool saving;
    // Prepares the folder and returns the file the technician chose.
    std::function<fs::path(const TemporaryFolder& folder)> prepare;
    ChaseFileFault fault;
    int error;  // for ChaseFileFault::System
};

TEST_F(ChaseFileTest, FilesThatCannotBeReadOrWrittenChangeNothing) {
    const Bytes threeSteps = console::encodeChaseFile({1, 2, {pageOf(7), pageOf(8), pageOf(9)}});
    const auto fileWith = [](Bytes bytes) {
        return [bytes](const TemporaryFolder& folder) {
            return fs::path(folder.write("chase.mqk", bytes));
        };
    };
    const BadFileCase cases[] = {
        {"open an empty file", false, fileWith({}), ChaseFileFault::Truncated, 0},
        {"open a 10-byte file", false, fileWith(Bytes(10, 3)), ChaseFileFault::Truncated, 0},
        {"open a file shorter than its step count says", false,
         fileWith(slice(threeSteps, 0, threeSteps.size() - 1)), ChaseFileFault::Truncated, 0},
        {"open a missing file", false,
         [](const TemporaryFolder& f) { return f.path() / "missing.mqk"; }, ChaseFileFault::System,
         ENOENT},
        {"open a folder", false,
         [](const TemporaryFolder& f) {
             fs::create_directory(f.path() / "folder.mqk");
             return f.path() / "folder.mqk";
         },
         ChaseFileFault::NotAFile, 0},
        {"save into an unwritable folder", true,
         [&](const TemporaryFolder& f) {
             const fs::path file = f.write("chase.mqk", threeSteps);
             fs::permissions(f.path(), fs::perms::owner_read | fs::perms::owner_exec);
             return file;
         },
         ChaseFileFault::System, EACCES},
        {"save over a folder", true,
         [](const TemporaryFolder& f) {
             fs::create_directory(f.path() / "folder.mqk");
             return f.path() / "folder.mqk";
         },
         ChaseFileFault::NotAFile, 0},
        {"save into a missing folder", true,
         [](const TemporaryFolder& f) { return f.path() / "missing" / "chase.mqk"; },
         ChaseFileFault::System, ENOENT},
    };
    recordSteps(*console_, {pageOf(40), pageOf(50)});
    console_->setChaseSpeed(5);
    console_->setFadeTime(6);
    console_->stepSelectorMoved(1);
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryFolder folder;
        const fs::path chosen = c.prepare(folder);
        const std::optional<Bytes> fileBefore = fileBytes(chosen);
        const std::set<fs::path> listingBefore = folderListing(folder.path());
        const ConsoleSnapshot consoleBefore = snapshotOf(*console_);
        device_->clearRecords();

        console::ChaseFileStatus status;
        {
            const FilePermissionsEnforced asAnOrdinaryUser;
            status = c.saving ? console_->save(chosen) : console_->open(chosen);
        }
        EXPECT_EQ(status.fault, c.fault);
        EXPECT_EQ(status.error, c.error);
        EXPECT_FALSE(console::describe(status).empty());
        EXPECT_EQ(snapshotOf(*console_), consoleBefore);
        EXPECT_EQ(fileBytes(chosen), fileBefore);
        EXPECT_EQ(folderListing(folder.path()), listingBefore);
        EXPECT_TRUE(device_->sentReports().empty());
    }
}

}  // namespace
