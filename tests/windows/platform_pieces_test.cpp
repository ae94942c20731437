// The tools' Windows sides, on Windows' own file system and processes: the
// whole-file reader, the atomic save, the command line a hand-over builds,
// the words of the access diagnosis, and the lock on an interface.
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <io.h>
#include <fcntl.h>
// clang-format on
// objbase.h makes "interface" a keyword; the project's headers use it as a name.
#undef interface

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "dmx/file_reader.h"
#include "dmx/file_replacement.h"
#include "dmx/interface_access.h"
#include "dmx/interface_lock.h"
#include "dmx/windows_command_line.h"
#include "flasher/nonblocking_output.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"
#include "sim/virtual_interface_watch.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TemporaryFolder;

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Binary mode keeps line ends as they are on disk; text mode on Windows would turn CR LF into LF
// and hide a difference.
std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the next line of a test opens it.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A successful read gives Kind(-1), a value the tests never expect, so it shows up as a failed
// comparison instead of an exception from std::get.
dmx::FileReadFailure::Kind failureOf(const dmx::FileReadResult& result) {
    const auto* failure = std::get_if<dmx::FileReadFailure>(&result);
    return failure != nullptr ? failure->kind : dmx::FileReadFailure::Kind(-1);
}

// Returns false on its first call to end the read, and keeps how many bytes had been read by then.
// A further call would overwrite the count with a larger one, so the test can tell whether the
// reader really stopped.
class StopAfterFirstChunk : public dmx::ChunkConsumer {
public:
    bool take(std::span<const std::uint8_t> readSoFar) override {
        seen = readSoFar.size();
        return false;
    }
    std::size_t seen = 0;
};

TEST(WindowsFileReader, ReadsAWholeFileUnderAWideName) {
    TemporaryFolder folder;
    // These characters don't fit together in a single-byte code page, so the name has to stay wide
    // down to the call that opens the file.
    const fs::path file = folder.path() / L"chas\u00e9-\u00fc\u4e2d.mqv";
    // Longer than the first chunk and no multiple of it, so the read has to go on past one chunk
    // and end on a partial one.
    const std::string text(3 * dmx::kFirstChunkSize + 17, 'x');
    writeFile(file, text);
    const dmx::FileReadResult read = dmx::readRegularFile(file);
    ASSERT_TRUE(std::holds_alternative<dmx::FileBytes>(read));
    const auto view = std::get<dmx::FileBytes>(read).view();
    EXPECT_EQ(std::string(view.begin(), view.end()), text);

    // A limit below the file's size cuts the content to that many bytes; it is not a failure.
    const dmx::FileReadResult cut = dmx::readRegularFile(file, 10);
    ASSERT_TRUE(std::holds_alternative<dmx::FileBytes>(cut));
    EXPECT_EQ(std::get<dmx::FileBytes>(cut).size, 10U);
}

TEST(WindowsFileReader, StopsBetweenChunksWhenTheConsumerSaysSo) {
    TemporaryFolder folder;
    const fs::path file = folder.path() / "large.mqv";
    writeFile(file, std::string(4 * dmx::kFirstChunkSize, 'y'));
    StopAfterFirstChunk consumer;
    // SIZE_MAX sets no limit in practice, so only the consumer can end this read.
    EXPECT_EQ(failureOf(dmx::readRegularFile(file, SIZE_MAX, &consumer)),
              dmx::FileReadFailure::Kind::Stopped);
    EXPECT_EQ(consumer.seen, dmx::kFirstChunkSize);
}

TEST(WindowsFileReader, RefusesWhatIsNoDiskFile) {
    TemporaryFolder folder;
    EXPECT_EQ(failureOf(dmx::readRegularFile(folder.path())), dmx::FileReadFailure::Kind::Folder);

    // A named pipe with a server but no writer: refused without a read that
    // would wait for one.
    const std::wstring pipe = L"\\\\.\\pipe\\ostrum-test-" + std::to_wstring(GetCurrentProcessId());
    HANDLE server =
        CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    EXPECT_EQ(failureOf(dmx::readRegularFile(pipe)), dmx::FileReadFailure::Kind::NotRegular);
    // Closed only after the read: a pipe's name goes away with its last handle, and the reader
    // would then meet a missing file instead of a pipe.
    CloseHandle(server);

    const dmx::FileReadResult missing = dmx::readRegularFile(folder.path() / "none.mqv");
    // An ASSERT, because std::get on the next line throws if the result holds no failure.
    ASSERT_EQ(failureOf(missing), dmx::FileReadFailure::Kind::System);
    EXPECT_EQ(std::get<dmx::FileReadFailure>(missing).error, ENOENT);
}

// Gives bare names in whatever order the file system lists them, so it suits comparisons with a
// single entry.
std::vector<fs::path> entriesOf(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        entries.push_back(entry.path().filename());
    }
    return entries;
}

TEST(WindowsSave, NewAndExistingFilesHoldTheNewContentAndNothingIsLeftBeside) {
    TemporaryFolder folder;
    const fs::path file = folder.path() / L"sh\u00f6w.chs";
    ASSERT_TRUE(dmx::replaceFileContent(file, bytesOf("first")).ok());
    EXPECT_EQ(contentOf(file), "first");
    // The second save meets an existing file, which is another path through the replacement than
    // creating a new one.
    ASSERT_TRUE(dmx::replaceFileContent(file, bytesOf("second, longer")).ok());
    EXPECT_EQ(contentOf(file), "second, longer");
    // A temporary file left behind by either save would appear here as a second entry.
    EXPECT_EQ(entriesOf(folder.path()), std::vector<fs::path>{file.filename()});
}

TEST(WindowsSave, ARefusedSaveLeavesTheOldFileAsItWas) {
    TemporaryFolder folder;
    const fs::path file = folder.path() / "kept.chs";
    writeFile(file, "old");
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    const dmx::ReplacementStatus readOnly = dmx::replaceFileContent(file, bytesOf("new"));
    // The attribute is cleared before anything is checked, because Windows refuses to delete a
    // read-only file and the temporary folder has to be removable at the end.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(readOnly.fault, dmx::ReplacementFault::FileNotWritable);
    EXPECT_EQ(contentOf(file), "old");

    // Here the target is the folder itself, which has to be refused with its own fault and without
    // touching what is inside.
    const dmx::ReplacementStatus onFolder = dmx::replaceFileContent(folder.path(), bytesOf("x"));
    EXPECT_EQ(onFolder.fault, dmx::ReplacementFault::NotAFile);
    EXPECT_EQ(entriesOf(folder.path()), std::vector<fs::path>{"kept.chs"});
}

// Splits a command line by Windows' own rules, so the tests compare against what a started program
// would receive and not against a particular way of quoting.
std::vector<std::wstring> splitAgain(const std::wstring& arguments) {
    // The program's name first, as CreateProcessW's command line has it.
    int count = 0;
    LPWSTR* list = CommandLineToArgvW((L"program.exe " + arguments).c_str(), &count);
    // Skips list[0], the program's name. The strings are copied here, before LocalFree releases
    // the one block that holds the whole list.
    std::vector<std::wstring> split(list + 1, list + count);
    LocalFree(list);
    return split;
}

TEST(WindowsCommandLine, EachArgumentComesBackWhole) {
    // Each row has a trap for the quoting. An empty argument vanishes unless written as a pair of
    // quotes. A path with a space that ends in a backslash needs that backslash doubled, or it
    // would escape the closing quote and swallow the next argument. Backslashes before a quote
    // count as escapes, while those inside a share's path stand for themselves.
    const std::vector<std::vector<std::wstring>> cases = {
        {L"plain", L"--speed", L"100"},
        {L"two words", L"tab\there"},
        {L"", L"after an empty one"},
        {L"a\"quote", L"\"quoted\""},
        {L"C:\\Program Files\\ostrum\\", L"trailing\\\\"},
        {L"back\\\"slash before quote", L"\\\\server\\share\\file.mqv"},
        {L"\u00fcml\u00e4ut \u4e2d", L"--device=\\\\?\\hid#vid_8888&pid_0102"},
    };
    for (const auto& arguments : cases) {
        EXPECT_EQ(splitAgain(dmx::windowsCommandLine(arguments)), arguments) << std::string(
            dmx::windowsCommandLine(arguments).begin(), dmx::windowsCommandLine(arguments).end());
    }
}

TEST(WindowsAccessDiagnosis, SpeaksOfWindowsNotOfUdev) {
    // With no node found at all the text has to point at the driver; with a node that can't be
    // opened, below, at another program and the node's path.
    const std::string none = dmx::explainMissingInterface({});
    EXPECT_NE(none.find("HID class driver"), std::string::npos) << none;
    const std::string held =
        dmx::explainMissingInterface({{fs::path(L"\\\\?\\hid#vid_8888&pid_0102#1"), false}});
    EXPECT_NE(held.find("another program is using it"), std::string::npos) << held;
    EXPECT_NE(held.find("\\\\?\\hid#vid_8888&pid_0102#1"), std::string::npos) << held;
    for (const std::string& text : {none, held}) {
        EXPECT_EQ(text.find("udev"), std::string::npos) << text;
    }
}

TEST(WindowsInterfaceLock, ASecondHolderIsRefusedAndToldWhoHoldsIt) {
    const std::string pid = std::to_string(GetCurrentProcessId());
    // The process id in the path keeps two runs of this test at the same time from refusing each
    // other's locks.
    const std::string path = "\\\\?\\hid#vid_8888&pid_0102#lock-test-" + pid;
    dmx::LockAttempt first = dmx::lockInterface(path);
    ASSERT_FALSE(first.refused);

    // The same path in another case is the same device on Windows.
    std::string shouted = path;
    for (char& c : shouted) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Refused although both attempts come from the same process, so the lock is not one that its
    // owner may take twice.
    const dmx::LockAttempt second = dmx::lockInterface(shouted);
    EXPECT_TRUE(second.refused);
    // The holder is this test program itself, named by its executable; building it under another
    // name would break this line.
    EXPECT_EQ(second.holder, "windows_platform_tests (pid " + pid + ")");
    // Another path is another lock. The attempt is a temporary, so whatever it holds is given up
    // at the end of the statement.
    EXPECT_FALSE(dmx::lockInterface(path + "-other").refused);

    // Until here first has to stay alive, since it is what the second attempt is refused for.
    first.lock.release();
    EXPECT_FALSE(dmx::lockInterface(path).refused);
}

// A pipe nobody reads: once it is full, lines are dropped and the writer
// never waits.
TEST(WindowsOutput, AFullPipeDropsLinesInsteadOfHoldingTheWriterUp) {
    constexpr DWORD kPipeRoom = 4096;
    // Each line has at least 53 bytes, so 2000 of them come to over 100,000 against a pipe of
    // about 4096; Windows takes the size given to CreatePipe as a suggestion.
    constexpr int kLines = 2000;  // far more than the pipe holds
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, kPipeRoom));
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY);
    ASSERT_GE(fd, 0);
    {
        // The inner block ends the stream and its buffer before the descriptor they write to is
        // closed.
        flasher::NonBlockingOutput output(fd);
        std::ostream out(&output);
        for (int i = 0; i < kLines; ++i) {
            out << "block 1/1  " << i << " of a progress line that takes some room\n" << std::flush;
        }
        // Dropping lines is counted and is not an error. Some lines have to be dropped but not
        // all, as those sent before the pipe filled got through.
        EXPECT_FALSE(output.failed());
        EXPECT_GT(output.dropped(), 0U);
        EXPECT_LT(output.dropped(), static_cast<unsigned long>(kLines));
    }
    DWORD waiting = 0;
    // Peeking tells how many bytes wait without taking them out, and with a null buffer it does
    // not block.
    ASSERT_TRUE(PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr));
    EXPECT_GT(waiting, 0U);
    // The descriptor took over writeEnd in _open_osfhandle, so this closes the handle too and a
    // CloseHandle for it would be a second close. readEnd was never handed over and is closed by
    // itself.
    _close(fd);
    CloseHandle(readEnd);
}

// Windows gives an event loop no descriptor: the virtual watch's event object
// is set while events wait.
TEST(WindowsVirtualWatch, ItsEventObjectIsSetWhileEventsWait) {
    sim::Bus& bus = sim::Bus::instance();
    // The bus is one object for the whole process, so it is emptied before the watch starts and
    // again at the end, to keep devices from passing between tests.
    bus.reset();
    sim::VirtualInterfaceWatch watch(bus);
    EXPECT_EQ(watch.fileDescriptor(), -1);
    const HANDLE waiting = static_cast<HANDLE>(watch.eventHandle());
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(WaitForSingleObject(waiting, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    bus.plug(std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId));
    // plug() has already queued the arrival when it returns, so a wait of 0 is enough here.
    EXPECT_EQ(WaitForSingleObject(waiting, 0), WAIT_OBJECT_0);
    const auto events = watch.takeEvents();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].kind, dmx::InterfaceEventKind::Arrived);
    // Taking the only event has to clear the object again, or a loop waiting on it would wake with
    // nothing to take.
    EXPECT_EQ(WaitForSingleObject(waiting, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    bus.reset();
}

}  // namespace
