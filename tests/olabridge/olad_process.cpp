/*
 * Runs a real olad as a child process for a test, in a temporary folder that holds its
 * configuration and its log. The constructor settles the port, creates the folder and writes the
 * plugin files; start() forks and execs olad, then polls the port until a connection succeeds, the
 * child ends or the time is up. stop() ends and reaps the child, and the destructor calls it
 * before deleting the folder. pid_ ties these together: it stays set until the child has been
 * reaped.
 */
#include "tests/olabridge/olad_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace testing_support {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every plugin Debian 12's olad knows of, each in its own file.
constexpr std::array kDisabledPlugins{
    "artnet",  "e131",    "espnet",           "ftdidmx", "gpio",     "karate",   "kinet",
    "milinst", "opendmx", "openpixelcontrol", "osc",     "pathport", "renard",   "sandnet",
    "shownet", "spi",     "stageprofi",       "uartdmx", "usbdmx",   "usbserial"};
constexpr char kDummyPlugin[] = "dummy";
constexpr std::array kServerFiles{"ola-server.conf", "ola-port.conf", "ola-universe.conf"};

constexpr auto kStartTimeout = 30s;
constexpr auto kStopTimeout = 30s;
constexpr auto kPollPeriod = 20ms;

std::string pluginFile(const std::string& plugin) {
    return "ola-" + plugin + ".conf";
}

// A free loopback port, as the system hands one out.
std::uint16_t freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 in the zeroed address, which asks the kernel to choose one at bind();
    // getsockname() then reads the choice back in network byte order.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Null means that no change of user or owner is made, as when the process is not root.
const passwd* unprivilegedUser() {
    return ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
}

// In the child, before exec: only async-signal-safe calls.
[[noreturn]] void execOlad(const std::string& folder, const std::string& port,
                           const std::string& log, const passwd* user) {
    // O_CLOEXEC closes only this descriptor at exec: the dup2() copies on stdout and stderr do not
    // inherit the flag, so olad keeps writing to the log.
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd >= 0) {
        ::dup2(logFd, STDOUT_FILENO);
        ::dup2(logFd, STDERR_FILENO);
    }
    if (user != nullptr) {
        // The order matters: once setuid() has given up root, the process may no longer change its
        // groups or its group id.
        if (::setgroups(0, nullptr) != 0 || ::setgid(user->pw_gid) != 0 ||
            ::setuid(user->pw_uid) != 0) {
            ::_exit(EXIT_FAILURE);
        }
    }
    ::execlp("olad", "olad", "--config-dir", folder.c_str(), "--rpc-port", port.c_str(),
             "--no-http", "--no-register-with-dns-sd", "--log-level", "2",
             static_cast<char*>(nullptr));
    ::_exit(EXIT_FAILURE);
}

}  // namespace

OladProcess::OladProcess(std::optional<std::uint16_t> rpcPort)
    : rpcPort_(rpcPort.value_or(freeLoopbackPort())) {
    // mkdtemp() replaces the six X's in place, so the pattern has to be a writable string.
    std::string pattern = (fs::temp_directory_path() / "ostrum-olad-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    writeConfiguration();
    // This comes after writeConfiguration() so that the files it made change owner too. mkdtemp()
    // creates the folder with mode 0700, so another user could not even enter it without the
    // chown.
    if (const passwd* user = unprivilegedUser()) {
        // olad writes its configuration back into the folder.
        ::chown(folder_.c_str(), user->pw_uid, user->pw_gid);
        for (const auto& entry : fs::directory_iterator(folder_)) {
            ::chown(entry.path().c_str(), user->pw_uid, user->pw_gid);
        }
    }
}

OladProcess::~OladProcess() {
    // olad has to be gone first, or it could still write into the folder during the removal. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    stop();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void OladProcess::writeConfiguration() const {
    for (const std::string plugin : kDisabledPlugins) {
        std::ofstream(folder_ / pluginFile(plugin)) << "enabled = false\n";
    }
    std::ofstream(folder_ / pluginFile(kDummyPlugin)) << "enabled = true\n";
}

std::vector<fs::path> OladProcess::unknownPluginFiles() const {
    std::vector<fs::path> unknown;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        const std::string name = entry.path().filename().string();
        // Only names starting with "ola-" can be unknown: "olad.log" is passed over, while
        // "ola-foo.conf" would be reported.
        bool known = !name.starts_with("ola-") || name == pluginFile(kDummyPlugin);
        for (const std::string plugin : kDisabledPlugins) {
            known = known || name == pluginFile(plugin);
        }
        for (const std::string server : kServerFiles) {
            known = known || name == server;
        }
        if (!known) {
            unknown.push_back(entry.path());
        }
    }
    return unknown;
}

bool OladProcess::portAnswers() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(rpcPort_);
    const bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

bool OladProcess::start() {
    if (pid_.has_value()) {
        return true;
    }
    // All strings and the user are prepared before fork(), since allocating memory or calling
    // getpwnam() is not async-signal-safe in the child.
    const std::string folder = folder_.string();
    const std::string port = std::to_string(rpcPort_);
    const std::string log = (folder_ / "olad.log").string();
    const passwd* user = unprivilegedUser();
    const pid_t pid = ::fork();
    if (pid == 0) {
        execOlad(folder, port, log, user);
    }
    pid_ = pid;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (portAnswers()) {
            return true;
        }
        // WNOHANG returns 0 at once while olad runs. When it returns the pid, the child is reaped
        // and its number may be reused, so pid_ is cleared to keep stop() from signalling it.
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid_.reset();
            return false;  // olad ended: its log says why
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
    // On a timeout pid_ stays set, so stop() or the destructor still ends the process.
    return false;
}

void OladProcess::stop() {
    if (!pid_.has_value()) {
        return;
    }
    ::kill(*pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    int status = 0;
    // Ends once the child is reaped. Past the deadline SIGKILL, which cannot be caught, makes the
    // blocking waitpid() return soon.
    while (::waitpid(*pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(*pid_, SIGKILL);
            ::waitpid(*pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
    pid_.reset();
}

}  // namespace testing_support
