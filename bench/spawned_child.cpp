/*
 * Runs a program as a child process with its standard output on a pipe, and later collects its
 * exit status. spawnChild keeps only the pipe's read end; the caller reads from it and then hands
 * the same child to finishChild, once.
 */
#include "bench/spawned_child.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

extern char** environ;

namespace bench_support {

namespace {

// The pointers are borrowed from `environ` and from `changes`, so the result is usable only while
// both stay unchanged.
std::vector<char*> environmentWith(const std::vector<std::string>& changes) {
    std::vector<char*> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        // The '=' must follow the name directly: "AB=1" replaces "AB=0" but leaves "ABC=0" alone.
        const bool replaced = std::any_of(changes.begin(), changes.end(), [&](const auto& change) {
            return change.size() > name.size() && change.compare(0, name.size(), name) == 0 &&
                   change[name.size()] == '=';
        });
        if (!replaced) {
            result.push_back(*entry);
        }
    }
    for (const std::string& change : changes) {
        result.push_back(const_cast<char*>(change.c_str()));
    }
    result.push_back(nullptr);
    return result;
}

}  // namespace

std::optional<SpawnedChild> spawnChild(const char* self, const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& environment) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> childArgv{const_cast<char*>(self)};
    for (const std::string& argument : arguments) {
        childArgv.push_back(const_cast<char*>(argument.c_str()));
    }
    childArgv.push_back(nullptr);

    SpawnedChild child;
    std::vector<char*> childEnvironment = environmentWith(environment);
    const int spawned =
        posix_spawn(&child.pid, self, &actions, nullptr, childArgv.data(), childEnvironment.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the write end, a reader would never see the end of the child's
    // output.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }
    child.output = pipeFds[0];
    return child;
}

bool finishChild(const SpawnedChild& child) {
    // Closed before the wait: a child blocked on a full pipe would otherwise never end, and
    // waitpid would never return.
    close(child.output);
    int status = 0;
    return waitpid(child.pid, &status, 0) == child.pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace bench_support
