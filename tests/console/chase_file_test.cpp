// Chase files on disk: the byte layout, the round trip through Save and Open,
// the whole-file replacement, and files that cannot be read or written, which
// leave the console and the file that was there untouched.
#include "console/chase_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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
#include "tests/support/file_permissions.h"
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
using testing_support::FilePermissionsEnforced;
using testing_support::TemporaryFolder;

// Drives a DmxConsole through save and open on files in temporary folders, and compares the
// results with bytes, panel texts and DMX frames worked out here. The round trip records steps,
// saves, checks the bytes at fixed offsets, opens the file in a new console and plays it tick by
// tick. The failure cases prepare a folder, take a snapshot of the console and the folder, make
// one call and compare again. The console, the storage behind it and the simulated device are
// shared by the cases of a test, so records are cleared before the part that is checked.
constexpr uid_t kAnotherUser = 65534;  // nobody

// Neighbouring channels get different values, so a page shifted by one byte does not compare
// equal. The cast wraps at 256: start 254 gives 254, 255, 0, 1 and so on.
ChasePage rampPage(int start) {
    ChasePage page;
    for (std::size_t i = 0; i < page.size(); ++i) {
        page[i] = static_cast<std::uint8_t>(start + static_cast<int>(i));
    }
    return page;
}

// The bytes of a file, or nothing when there is no file (or a folder) there.
std::optional<Bytes> fileBytes(const fs::path& path) {
    // A missing path is no error here: it counts as not a regular file and gives nothing, so "no
    // file" before and after compares equal.
    if (!fs::is_regular_file(path)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Takes from up to but not including to. Both must lie within the bytes, as nothing checks them
// here.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t to) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

Bytes pageBytes(const ChasePage& page) {
    return Bytes(page.begin(), page.end());
}

// Keeps the file names without the folder, so a listing can be compared with plain names.
std::set<fs::path> folderListing(const fs::path& folder) {
    std::set<fs::path> names;
    // With an error code, a folder that cannot be opened gives an empty set instead of an
    // exception.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        names.insert(entry.path().filename());
    }
    return names;
}

// What a failed Save or Open must not change.
struct ConsoleSnapshot {
    console::ConsoleReadout readout;
    console::ConsolePanel panel;
    std::uint16_t chaseSpeed;
    std::uint16_t fadeTime;
    // The first four step slots, enough for the three steps of the file that the failing opens try
    // and one slot past them.
    std::vector<ChasePage> slots;

    bool operator==(const ConsoleSnapshot&) const = default;
};

// The readout and the panel are read before the mutex is taken, the rest under it. The storage
// passed in must be the one the console was built on.
ConsoleSnapshot snapshotOf(const DmxConsole& console, console::ConsoleStorage& storage) {
    ConsoleSnapshot snapshot{console.readout(), console.panel(), 0, 0, {}};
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
        console_ = std::make_unique<DmxConsole>(storage_, *session_);
        console_->setUp();
    }
    void TearDown() override {
        // The console was built on the session and storage of the base fixture, so it goes before
        // the base tears down.
        console_.reset();
        ConsoleTest::TearDown();
    }

    // A console that opens the console again, as the menu does.
    void reopenConsole() {
        // The new console is constructed before the assignment destroys the old one, so for a
        // moment both exist on the same storage.
        console_ = std::make_unique<DmxConsole>(storage_, *session_);
        console_->setUp();
        device_->clearRecords();
    }

    TemporaryFolder folder_;
    std::unique_ptr<DmxConsole> console_;
};

// Step s starts at value s, so steps differ in each channel, and a frame tells which step it came
// from. With 255 steps the starts run from 0 to 254 without a repeat.
std::vector<ChasePage> rampSteps(int count) {
    std::vector<ChasePage> steps;
    for (int s = 0; s < count; ++s) {
        steps.push_back(rampPage(s));
    }
    return steps;
}

// Run starts the step countdown at the chase speed, so the first step lasts
// chase speed + 1 ticks and every later one 2 x chase speed + 3.
int ticksUntilStep(int step, int chaseSpeed) {
    // At chase speed 9, step 1 shows after 10 ticks and step 2 after 10 + 21 = 31. At speed 0,
    // step 130 shows after 1 + 129 x 3 = 388.
    return step == 0 ? 0 : chaseSpeed + 1 + (step - 1) * (2 * chaseSpeed + 3);
}

int stepShownAfter(int ticks, int chaseSpeed) {
    const int firstStepTicks = ticksUntilStep(1, chaseSpeed);
    // The inverse of ticksUntilStep: at chase speed 9, ticks 0 to 9 give step 0, 10 to 30 give
    // step 1 and 31 gives step 2. It does not wrap to the first step, so callers stay within the
    // chase.
    return ticks < firstStepTicks ? 0 : 1 + (ticks - firstStepTicks) / (2 * chaseSpeed + 3);
}

struct RoundTripCase {
    const char* name;
    std::vector<ChasePage> steps;
    std::uint16_t chaseSpeed;
    std::uint16_t fadeTime;
    Bytes countSpeedAndFade;  // bytes 31 to 35
    const char* speedText;
    const char* fadeTimeText;
    int stepsPlayed;  // played from the first step until this one shows, without a fade
};

TEST_F(ChaseFileTest, SaveWritesTheLayoutAndOpenBringsTheChaseBack) {
    const RoundTripCase cases[] = {
        {"three steps",
         {rampPage(0), pageOf(200), rampPage(100)},
         9,
         10,
         {3, 9, 0, 10, 0},
         "0'0.5\"",
         "0'1.0\"",
         1},
        // The most a chase holds; its count does not fit a signed byte, and
        // playing it crosses from step 128 to 129 and on.
        {"255 steps", rampSteps(255), 0, 0, {255, 0, 0, 0, 0}, "0'0.1\"", "0'0.0\"", 130},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        reopenConsole();
        recordSteps(*console_, c.steps);
        console_->setChaseSpeed(c.chaseSpeed);
        console_->setFadeTime(c.fadeTime);
        // Both cases use the same name in the same folder, so the second save replaces the first
        // case's file with a longer one.
        const fs::path file = folder_.path() / "show.mqk";
        ASSERT_TRUE(console_->save(file).ok());

        const Bytes bytes = fileBytes(file).value();
        // A header of 36 bytes, then 142 for each step: 462 bytes for three steps and 36246 for
        // 255.
        ASSERT_EQ(bytes.size(), 36U + 142 * c.steps.size());
        const std::string type = "Lighting Chase File 1.1";
        EXPECT_EQ(slice(bytes, 0, 23), Bytes(type.begin(), type.end()));
        // The type text takes 23 bytes, and eight zero bytes fill the space up to the step count
        // at 31.
        EXPECT_EQ(slice(bytes, 23, 31), Bytes(8, 0));
        // One byte of step count, then the speed and the fade time in two bytes each, low byte
        // first: 9 is stored as 9, 0.
        EXPECT_EQ(slice(bytes, 31, 36), c.countSpeedAndFade);
        for (std::size_t s = 0; s < c.steps.size(); ++s) {
            EXPECT_EQ(slice(bytes, 36 + 142 * s, 36 + 142 * (s + 1)), pageBytes(c.steps[s])) << s;
        }

        // This also clears the device's records, so the check below that nothing was sent covers
        // the open alone.
        reopenConsole();
        ASSERT_TRUE(console_->open(file).ok());
        const console::ConsoleReadout readout = console_->readout();
        EXPECT_EQ(readout.stepCount, static_cast<int>(c.steps.size()));
        EXPECT_EQ(readout.currentStep, 0);
        EXPECT_TRUE(
            std::equal(readout.bankValues.begin(), readout.bankValues.end(), c.steps[0].begin()));
        const console::ConsolePanel& panel = console_->panel();
        EXPECT_EQ(panel.speedText, c.speedText);
        EXPECT_EQ(panel.fadeTimeText, c.fadeTimeText);
        EXPECT_EQ(panel.speedPosition, c.chaseSpeed);
        EXPECT_EQ(panel.fadeTimePosition, c.fadeTime);
        EXPECT_TRUE(panel.saveEnabled && panel.deleteEnabled && panel.insertEnabled &&
                    panel.runEnabled);
        EXPECT_TRUE(panel.stepSelectorEnabled);
        // The selector goes one position past the last step index: three steps have indices 0 to 2
        // and a maximum of 3, the end slot.
        EXPECT_EQ(panel.stepSelectorMaximum, static_cast<int>(c.steps.size()));
        // Open sends nothing itself; the next tick carries step 1 to the line.
        EXPECT_TRUE(device_->sentReports().empty());
        tick();
        EXPECT_EQ(lastFrameChaseChannels(), c.steps[0]);

        // Without a fade each tick shows a step in full. The first case's fade time of 10 would
        // put values between two steps on the line.
        console_->setFadeTime(0);
        console_->runOrStop();
        const int lastTick = ticksUntilStep(c.stepsPlayed, c.chaseSpeed);
        for (int played = 1; played <= lastTick; ++played) {
            // Cleared before each tick, so the frame compared is one this tick sent and not one
            // left from before.
            device_->clearFrames();
            tick();
            ASSERT_EQ(lastFrameChaseChannels(), c.steps[stepShownAfter(played, c.chaseSpeed)])
                << "after " << played << " ticks";
        }
        console_->runOrStop();
    }
}

TEST_F(ChaseFileTest, SaveReplacesTheWholeFileAndKeepsItsPermissions) {
    const fs::path file = folder_.path() / "show.mqk";
    // An older version's file: a longer chase written over an even longer one.
    Bytes old = console::encodeChaseFile({0, 0, {pageOf(1), pageOf(2), pageOf(3)}});
    // The three steps end at byte 462, and the padding makes the file 962 bytes long.
    old.resize(old.size() + 500, 0xEE);
    folder_.write("show.mqk", old);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(console_->open(file).ok()) << "stale bytes after the steps still load";
    EXPECT_EQ(console_->readout().stepCount, 3);

    // Selector position 2 is the third step, so pages 1 and 2 remain.
    console_->stepSelectorMoved(2);
    console_->deleteStep();
    ASSERT_TRUE(console_->save(file).ok());

    const Bytes bytes = fileBytes(file).value();
    // The new chase needs 320 bytes of the old file's 962, so a save that wrote in place without
    // truncating would fail here.
    EXPECT_EQ(bytes.size(), 36U + 142 * 2);
    EXPECT_EQ(slice(bytes, 36 + 142, 36 + 284), pageBytes(pageOf(2)));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0640U);
    // The chase is the only name left, so the save leaves no temporary or backup file behind.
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
    // Truncated and NotAFile are expected with error 0, and the two faults for missing write
    // permission with EACCES.
    ChaseFileFault fault;
    int error;  // for ChaseFileFault::System
};

TEST_F(ChaseFileTest, FilesThatCannotBeReadOrWrittenChangeNothing) {
    // Steps, speed and fade time all differ from what the console holds below, so a failed open
    // that took over part of the file would show in the snapshot.
    const Bytes threeSteps = console::encodeChaseFile({1, 2, {pageOf(7), pageOf(8), pageOf(9)}});
    // The returned function keeps its own copy of the bytes, since the parameter is gone by the
    // time the case is prepared.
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
        {"save over a writable file in a folder this user may not write", true,
         [&](const TemporaryFolder& f) {
             // Written while the folder still allows it. Afterwards the folder can be listed and
             // entered, but no name in it can be created, renamed or removed.
             const fs::path file = f.write("chase.mqk", threeSteps);
             fs::permissions(f.path(), fs::perms::owner_read | fs::perms::owner_exec);
             return file;
         },
         ChaseFileFault::FolderNotWritable, EACCES},
        {"save a new file in a folder this user may not write", true,
         [](const TemporaryFolder& f) {
             fs::permissions(f.path(), fs::perms::owner_read | fs::perms::owner_exec);
             return f.path() / "chase.mqk";
         },
         ChaseFileFault::FolderNotWritable, EACCES},
        {"save over a read-only file of this user's own", true,
         [&](const TemporaryFolder& f) {
             const fs::path file = f.write("chase.mqk", threeSteps);
             fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
             return file;
         },
         ChaseFileFault::FileNotWritable, EACCES},
        // Root's file in the user's own folder, as root makes it: the folder
        // would let a rename replace it, but a plain write would be refused.
        {"save over another user's file that this user may only read", true,
         [&](const TemporaryFolder& f) {
             const fs::path file = f.write("chase.mqk", threeSteps);
             // Only root gives a file away; run as a user, this is a
             // read-only file of the user's own.
             const bool givenAway =
                 ::geteuid() == 0 && ::chown(file.c_str(), kAnotherUser, kAnotherUser) == 0;
             ::chmod(file.c_str(), givenAway ? 0644 : 0444);
             return file;
         },
         ChaseFileFault::FileNotWritable, EACCES},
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
    // Gives the console two steps, a speed, a fade time and a selected step to lose, so the
    // comparison is not just between two empty consoles.
    recordSteps(*console_, {pageOf(40), pageOf(50)});
    console_->setChaseSpeed(5);
    console_->setFadeTime(6);
    console_->stepSelectorMoved(1);
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so permissions and files of one case do not reach the next.
        const TemporaryFolder folder;
        const fs::path chosen = c.prepare(folder);
        const std::optional<Bytes> fileBefore = fileBytes(chosen);
        const std::set<fs::path> listingBefore = folderListing(folder.path());
        const ConsoleSnapshot consoleBefore = snapshotOf(*console_, storage_);
        device_->clearRecords();

        console::ChaseFileStatus status;
        {
            // Only the call itself runs under enforced permissions. The preparation before it may
            // need root to give a file away, and the checks after it read the folder again.
            const FilePermissionsEnforced asAnOrdinaryUser;
            status = c.saving ? console_->save(chosen) : console_->open(chosen);
        }
        EXPECT_EQ(status.fault, c.fault);
        EXPECT_EQ(status.error, c.error);
        EXPECT_FALSE(console::describe(status).empty());
        EXPECT_EQ(snapshotOf(*console_, storage_), consoleBefore);
        // For a missing file or a folder both sides are empty optionals, so this also checks that
        // a failed save created no file there.
        EXPECT_EQ(fileBytes(chosen), fileBefore);
        EXPECT_EQ(folderListing(folder.path()), listingBefore);
        EXPECT_TRUE(device_->sentReports().empty());
    }
}

}  // namespace
