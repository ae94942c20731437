/*
 * Pairs two calls around one child process: spawnChild leaves the caller owning the pipe's read
 * end and an unreaped pid, the caller reads what it needs, and finishChild then releases both,
 * once per child.
 */
#include "bench/spawned_child.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench_support {

std::optional<SpawnedChild> spawnChild(const char* self,
                                       const std::vector<std::string>& arguments) {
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
    const int spawned = posix_spawn(&child.pid, self, &actions, nullptr, childArgv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent keeps its write end open, a caller reading until end of file would block
    // forever, even after the child exits.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }
    child.output = pipeFds[0];
    return child;
}

bool finishChild(const SpawnedChild& child) {
    // Closing before the wait keeps a child still writing from blocking on a full pipe and hanging
    // waitpid; unread output is lost.
    close(child.output);
    int status = 0;
    return waitpid(child.pid, &status, 0) == child.pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace bench_support
