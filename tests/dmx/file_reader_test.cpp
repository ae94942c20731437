// The tools' files are read by one reader: it never waits on what it opens,
// refuses anything but a regular file, and lets the firmware checks refuse a
// bad file at its first fault.
#include "dmx/file_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <variant>
#include <vector>

#include "console/chase_file.h"
#include "dmx/file_descriptor.h"
#include "firmware/firmware_image.h"
#include "tests/firmware/firmware_files.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using firmware_test::block;
using firmware_test::Bytes;
using firmware_test::firmwareFile;
using firmware_test::patternedData;

// Only a guard, so that a reader that waits fails the test instead of hanging
// the run; no timing is measured.
constexpr std::chrono::seconds kHangGuard{20};

// Things in the file system that are not regular files, made in `folder`.
class SpecialFiles {
public:
    explicit SpecialFiles(const fs::path& folder)
        : folder_(folder), socket_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        fifo_ = folder / "fifo.mqk";
        EXPECT_EQ(::mkfifo(fifo_.c_str(), 0600), 0) << std::strerror(errno);
        socketPath_ = folder / "socket.mqk";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath_.c_str(), sizeof(address.sun_path) - 1);
        EXPECT_EQ(::bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(socket_.get(), 1), 0);
    }

    // What each reader says: a socket cannot be opened at all, the rest are
    // not files.
    struct Case {
        const char* name;
        fs::path path;
        console::ChaseFileFault chaseFault;
        const char* firmwareReason;
    };
    std::vector<Case> cases() const {
        using console::ChaseFileFault;
        return {
            {"a FIFO nobody writes to", fifo_, ChaseFileFault::NotAFile, "Not a regular file"},
            {"a listening socket", socketPath_, ChaseFileFault::System,
             "No such device or address"},
            {"a character device", "/dev/zero", ChaseFileFault::NotAFile, "Not a regular file"},
            {"a folder", folder_, ChaseFileFault::NotAFile, "Is a directory"},
        };
    }

    // Lets a reader stuck in opening the FIFO go on.
    void releaseFifoReaders() const {
        const int writer = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
        }
    }

private:
    fs::path folder_;
    fs::path fifo_;
    fs::path socketPath_;
    dmx::FileDescriptor socket_;
};

// Runs `read` and says whether it came back by itself.
::testing::AssertionResult returnsWithoutWaiting(const SpecialFiles& files,
                                                 const std::function<void()>& read) {
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(kHangGuard) == std::future_status::ready) {
        return ::testing::AssertionSuccess();
    }
    files.releaseFifoReaders();
    done.wait();
    return ::testing::AssertionFailure() << "the read waited for what it opened";
}

class FileReaderTest : public ::testing::Test {
protected:
    testing_support::TemporaryFolder folder_;
    SpecialFiles special_{folder_.path()};
};

TEST_F(FileReaderTest, TheChaseReaderRefusesWhatIsNotAFileWithoutWaiting) {
    for (const auto& c : special_.cases()) {
        SCOPED_TRACE(c.name);
        console::ChaseFileContent content;
        content.chaseSpeed = 7;
        console::ChaseFileStatus status;
        ASSERT_TRUE(returnsWithoutWaiting(
            special_, [&] { status = console::readChaseFile(c.path, content); }));
        EXPECT_EQ(status.fault, c.chaseFault) << console::describe(status);
        EXPECT_EQ(content.chaseSpeed, 7);
    }
}

TEST_F(FileReaderTest, TheFirmwareReaderRefusesWhatIsNotAFileWithoutWaiting) {
    for (const auto& c : special_.cases()) {
        SCOPED_TRACE(c.name);
        firmware::LoadResult loaded = firmware::LoadError{};
        ASSERT_TRUE(returnsWithoutWaiting(
            special_, [&] { loaded = firmware::loadFirmwareFile(c.path.string()); }));
        const auto* error = std::get_if<firmware::LoadError>(&loaded);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->kind, firmware::LoadError::Kind::Unreadable);
        EXPECT_EQ(error->reason, c.firmwareReason);
    }
}

// Counts what the reader hands over, and stops it when told.
class CountingConsumer : public dmx::ChunkConsumer {
public:
    explicit CountingConsumer(std::size_t stopAfter) : stopAfter_(stopAfter) {}
    void begin(std::uint64_t statedSize) override { statedSize_ = statedSize; }
    bool take(std::span<const std::uint8_t> readSoFar) override {
        seen_ = readSoFar.size();
        ++chunks_;
        return seen_ < stopAfter_;
    }
    std::uint64_t statedSize_ = 0;
    std::size_t seen_ = 0;
    int chunks_ = 0;

private:
    std::size_t stopAfter_;
};

TEST_F(FileReaderTest, AConsumerSeesTheFileAsItIsReadAndMayStopIt) {
    const Bytes bytes = patternedData(3 * 1024 * 1024);
    const std::string path = folder_.write("large", bytes);

    CountingConsumer whole(bytes.size() + 1);
    dmx::FileReadResult read = dmx::readRegularFile(path, SIZE_MAX, &whole);
    ASSERT_TRUE(std::holds_alternative<dmx::FileBytes>(read));
    const dmx::FileBytes& file = std::get<dmx::FileBytes>(read);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.view().begin(), file.view().end()));
    EXPECT_EQ(whole.statedSize_, bytes.size());
    EXPECT_GT(whole.chunks_, 2);

    CountingConsumer early(1);
    read = dmx::readRegularFile(path, SIZE_MAX, &early);
    ASSERT_TRUE(std::holds_alternative<dmx::FileReadFailure>(read));
    EXPECT_EQ(std::get<dmx::FileReadFailure>(read).kind, dmx::FileReadFailure::Kind::Stopped);
    EXPECT_EQ(early.chunks_, 1);
    EXPECT_EQ(early.seen_, dmx::kFirstChunkSize);

    read = dmx::readRegularFile(path, 100);
    EXPECT_EQ(std::get<dmx::FileBytes>(read).size, 100U);
}

// Reads how many bytes this process has read from files so far.
std::uint64_t bytesReadByThisProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return 0;
}

TEST_F(FileReaderTest, ABadFirmwareFileIsRefusedAtItsFirstFaultWithoutReadingOn) {
    // 64 MiB each: a file of zeros, and a good first block followed by a
    // block whose data would run past the end.
    constexpr std::size_t kLarge = 64 * 1024 * 1024;
    const std::string zeros = (folder_.path() / "zeros.mqv").string();
    {
        dmx::FileDescriptor file(::open(zeros.c_str(), O_WRONLY | O_CREAT, 0600));
        ASSERT_EQ(::ftruncate(file.get(), kLarge), 0);
    }
    firmware_test::TestBlock tooLong = block(0x01, 0x01, 512, {});
    tooLong.statedLength = 0x1000000;
    Bytes badSecond = firmwareFile({block(0x01, 0x02, 512, patternedData(10000)), tooLong});
    badSecond.resize(kLarge, 0);
    const std::string second = folder_.write("bad-second.mqv", badSecond);

    const struct {
        const std::string& path;
        const char* reason;
    } cases[] = {
        {zeros, "The file does not begin with a firmware upgrade signature."},
        {second, "Block 2 at byte 10054: data length 16777216 overflows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::uint64_t before = bytesReadByThisProcess();
        firmware::LoadResult loaded = firmware::loadFirmwareFile(c.path);
        const std::uint64_t read = bytesReadByThisProcess() - before;
        const auto* error = std::get_if<firmware::LoadError>(&loaded);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->reason.rfind(c.reason, 0), 0U) << error->reason;
        // No further than the chunk that holds the fault.
        EXPECT_LE(read, 4 * dmx::kFirstChunkSize);
    }
}

TEST_F(FileReaderTest, AFirmwareLoadEndsWhenItsCallerAsksWithoutReadingOn) {
    Bytes bytes = firmwareFile({block(0x01, 0x02, 512, patternedData(8 * 1024 * 1024))});
    const std::string path = folder_.write("large.mqv", bytes);
    int asked = 0;
    firmware::LoadResult loaded =
        firmware::loadFirmwareFile(path, [&asked] { return ++asked == 2; });
    const auto* error = std::get_if<firmware::LoadError>(&loaded);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->kind, firmware::LoadError::Kind::Stopped);
    EXPECT_EQ(asked, 2);
}

}  // namespace
