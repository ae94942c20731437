#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace bench_support {

// A fresh process of a benchmark program, started in one of its child modes,
// for figures taken from a process's start: its standard output comes back on
// a pipe, its standard error is thrown away.
struct SpawnedChild {
    pid_t pid = 0;
    int output = -1;  // read end of the child's standard output
};

// Starts `self` with `arguments` after the program name, in this process's
// environment with `environment` ("NAME=value" each) added or put in place.
// Nothing when it could not be started.
std::optional<SpawnedChild> spawnChild(const char* self, const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& environment = {});

// Closes the pipe and waits for the child. True when it exited with status 0.
bool finishChild(const SpawnedChild& child);

}  // namespace bench_support
