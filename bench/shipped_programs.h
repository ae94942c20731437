#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bench_support {

// The programs the start-up and memory figures start as fresh processes,
// each with the menu probe (bench/menu_probe.cpp) loaded into it.
enum class Shipped {
    Ostrum,           // the shipped ostrum, on a virtual KP-30 through its own libparlec.so
    OstrumVirtual,    // the shipped ostrum-virtual
    // (both as installed, without the build tree's run path)
    Baseline,         // the baseline program, built apart
    BaselinePlaying,  // the same with --play
};

const char* nameOf(Shipped program);

struct ProbedRun {
    double millisecondsToFirstLine = 0;
    std::vector<std::string> lines;  // what the probe printed
};

// Starts `program` with the probe set by `probeSettings` ("NAME=value" each),
// reads what the probe prints until the process ends, and waits for it.
// Nothing when it could not start or did not end with status 0.
std::optional<ProbedRun> runProbed(Shipped program, const std::vector<std::string>& probeSettings);

// Median, spread and middle half of per-round figures, in one line.
std::string spreadOf(std::vector<double> values, const char* format);

}  // namespace bench_support
