/*
 * Runs a program as a fresh process with the probe preloaded, and gathers what it prints into
 * lines and a time to first output. runProbed builds the environment, spawns the child, drains its
 * output to the end and only then collects its exit. spreadOf turns figures from many such runs
 * into one line of text.
 */
#include "bench/shipped_programs.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "bench/median.h"
#include "bench/spawned_child.h"

namespace bench_support {

namespace {

constexpr std::size_t kReadChunk = 256;

// Both baseline kinds share one executable; runProbed tells them apart by the --play argument.
const char* pathOf(Shipped program) {
    switch (program) {
        case Shipped::Ostrum:
            return OSTRUM_PROGRAM;
        case Shipped::OstrumVirtual:
            return OSTRUM_VIRTUAL_PROGRAM;
        case Shipped::Baseline:
        case Shipped::BaselinePlaying:
            break;
    }
    return BASELINE_PROGRAM;
}

}  // namespace

const char* nameOf(Shipped program) {
    switch (program) {
        case Shipped::Ostrum:
            return "ostrum";
        case Shipped::OstrumVirtual:
            return "ostrum-virtual";
        case Shipped::Baseline:
            return "baseline";
        case Shipped::BaselinePlaying:
            break;
    }
    return "baseline --play";
}

std::optional<ProbedRun> runProbed(Shipped program, const std::vector<std::string>& probeSettings) {
    std::vector<std::string> environment = probeSettings;
    std::string preload = std::string("LD_PRELOAD=") + MENU_PROBE;
    // The loader takes a colon-separated list, so this program gets the virtual library beside the
    // probe.
    if (program == Shipped::Ostrum) {
        preload += std::string(":") + VIRTUAL_PARLEC;
    }
    environment.push_back(preload);
    std::vector<std::string> arguments;
    if (program == Shipped::BaselinePlaying) {
        arguments.emplace_back("--play");
    }
    // Taken before the spawn, so the time includes starting the process and loading its libraries.
    const auto start = std::chrono::steady_clock::now();
    const std::optional<SpawnedChild> child = spawnChild(pathOf(program), arguments, environment);
    if (!child) {
        return std::nullopt;
    }
    ProbedRun run;
    std::string output;
    char buffer[kReadChunk];
    // Reading until end of file or an error, before waiting, keeps the child from blocking on a
    // full pipe.
    for (ssize_t got = 0; (got = ::read(child->output, buffer, sizeof buffer)) > 0;) {
        if (output.empty()) {
            run.millisecondsToFirstLine = std::chrono::duration<double, std::milli>(
                                              std::chrono::steady_clock::now() - start)
                                              .count();
        }
        output.append(buffer, static_cast<std::size_t>(got));
    }
    // finishChild comes first in the test so that the child is waited for even when it printed
    // nothing.
    if (!finishChild(*child) || output.empty()) {
        return std::nullopt;
    }
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        run.lines.push_back(line);
    }
    return run;
}

// Needs at least one value, and a format that takes one double. Quartiles are picked by index
// without interpolation: nine sorted values give indexes 9 / 4 = 2 and 27 / 4 = 6.
std::string spreadOf(std::vector<double> values, const char* format) {
    std::sort(values.begin(), values.end());
    const auto text = [format](double value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, format, value);
        return std::string(buffer);
    };
    return "median " + text(median(values)) + ", spread " + text(values.front()) + " to " +
           text(values.back()) + ", middle half " + text(values[values.size() / 4]) + " to " +
           text(values[(values.size() * 3) / 4]);
}

}  // namespace bench_support
