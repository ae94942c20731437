// The program itself, as a technician runs it: SIGINT (Ctrl-C) and SIGTERM
// end it with the interface in stand-by and exit status 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/olabridge/ola_test_client.h"
#include "tests/olabridge/olad_process.h"

// Starts the bridge executable as a child process against a test olad, waits until its standard
// error announces bridging, sends it a universe, then signals it and checks both its wait status
// and its last words. Program owns the child and the read end of the pipe, and text gathered while
// waiting and while ending adds up in one string. The test body runs once for each signal.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// The program's start and its connection to olad, on a loaded machine.
constexpr auto kPatience = 10s;
constexpr int kPollMilliseconds = 20;
constexpr unsigned kUniverse = 1;

// The program on the virtual interface, its standard error on a pipe.
class Program {
public:
    explicit Program(std::uint16_t oladPort) {
        int pipeEnds[2];
        // Close-on-exec keeps both pipe ends out of the child; the copy dup2 makes on its standard
        // error lacks that flag and survives.
        EXPECT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
        const std::string port = std::to_string(oladPort);
        const char* arguments[] = {
            OSTRUM_OLA_BRIDGE_VIRTUAL, "--output", "1", "--olad-port", port.c_str(), nullptr};
        EXPECT_EQ(::posix_spawn(&pid_, OSTRUM_OLA_BRIDGE_VIRTUAL, &actions, nullptr,
                                const_cast<char**>(arguments), environ),
                  0);
        // The parent's write end goes as well: while it stayed open, reading would never meet end
        // of file and endWith would not return.
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        errors_ = pipeEnds[0];
    }
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(errors_);
    }

    // Reads its standard error until it holds `words` or ends.
    bool says(const std::string& words) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (text_.find(words) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || !readSome()) {
                return false;
            }
        }
        return true;
    }

    // Signals it and returns its wait status once it ended.
    int endWith(int signal) {
        ::kill(pid_, signal);
        // Draining to end of file before waitpid keeps the child from blocking on a full pipe and
        // puts its last words in text_.
        while (readSome()) {
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // The child is reaped and its pid may be reused; zero keeps the destructor from killing
        // whoever has it then.
        pid_ = 0;
        return status;
    }

    const std::string& text() const { return text_; }

private:
    bool readSome() {
        pollfd ready{errors_, POLLIN, 0};
        // A quiet 20 ms counts as still running, so says can look at its deadline again; once the
        // writer has closed, poll returns at once and read gives 0.
        if (::poll(&ready, 1, kPollMilliseconds) == 0) {
            return true;
        }
        char buffer[512];
        const ssize_t got = ::read(errors_, buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        text_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    pid_t pid_ = 0;
    int errors_ = -1;
    std::string text_;
};

class OlaBridgeProgram : public ::testing::TestWithParam<int> {};

TEST_P(OlaBridgeProgram, EndsOnTheSignalWithTheInterfaceInStandBy) {
    ::signal(SIGPIPE, SIG_IGN);
    testing_support::OladProcess olad;
    ASSERT_TRUE(olad.start()) << "olad did not start; see " << olad.folder() / "olad.log";
    Program program(olad.rpcPort());
    ASSERT_TRUE(program.says("universe 1 goes to the interface's DMX output"))
        << "the program did not start bridging; it said:\n"
        << program.text();
    testing_support::OlaTestClient client(olad.rpcPort());
    EXPECT_TRUE(client.send(kUniverse, std::vector<std::uint8_t>(512, 100)));

    const int status = program.endWith(GetParam());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.text();
    EXPECT_NE(program.text().find("stopped; the interface is in stand-by"), std::string::npos)
        << program.text();
}

// sigabbrev_np leaves out the SIG prefix, so the test names end in INT and TERM.
INSTANTIATE_TEST_SUITE_P(CtrlCAndTerm, OlaBridgeProgram, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
