// Time from starting a shipped program to its main menu, next to the
// baseline program (bench/baseline_program.cpp), built apart, from the same
// run: the shipped ostrum on a virtual KP-30 (its "find device" message
// answered at once) to its menu shown, and the shipped ostrum-virtual to its
// menu's first paint, each beside the baseline to its dialog shown or first
// painted. Every figure is a fresh process with the same probe loaded
// (bench/menu_probe.cpp); the kinds run interleaved, in an order that turns
// each round, and each round's ratio to the baseline of the same round is
// taken, so that the machine's neighbours move both sides of a ratio alike.
// Under X each run starts after a pause in which the server finishes with the
// program before.
//
//   startup_to_menu [runs]
//
// Offscreen unless a display is set: under X, `xvfb-run -a startup_to_menu`.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/median.h"
#include "bench/shipped_programs.h"

namespace {

using bench_support::Shipped;

constexpr int kDefaultRuns = 61;
// The X server tears a program's windows down after the program has ended. A
// program started at once waits for that, so the kind that ran before would
// weigh on the figure (a program that ends as soon as its window is mapped
// leaves the most to tear down).
constexpr std::chrono::milliseconds kDisplaySettle{50};

struct Kind {
    Shipped program;
    const char* probe;
    const char* what;
};

constexpr std::array kKinds{
    Kind{Shipped::Ostrum, "OSTRUM_PROBE=shown", "ostrum (virtual KP-30), main menu shown"},
    Kind{Shipped::Baseline, "OSTRUM_PROBE=shown", "baseline, its dialog shown"},
    Kind{Shipped::OstrumVirtual, "OSTRUM_PROBE=painted",
         "ostrum-virtual, main menu first painted"},
    Kind{Shipped::Baseline, "OSTRUM_PROBE=painted", "baseline, its dialog first painted"},
};

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool underX = platform == nullptr || std::string(platform) == "xcb";
    std::array<std::vector<double>, kKinds.size()> times;
    std::vector<double> shownRatios;
    std::vector<double> paintedRatios;
    for (int round = 0; round < runs; ++round) {
        std::array<double, kKinds.size()> thisRound{};
        for (std::size_t k = 0; k < kKinds.size(); ++k) {
            const std::size_t kind = (k + static_cast<std::size_t>(round)) % kKinds.size();
            if (underX) {
                std::this_thread::sleep_for(kDisplaySettle);
            }
            const auto run = bench_support::runProbed(kKinds[kind].program, {kKinds[kind].probe});
            if (!run) {
                std::fprintf(stderr, "startup_to_menu: a child failed (%s)\n", kKinds[kind].what);
                return 1;
            }
            thisRound[kind] = run->millisecondsToFirstLine;
            times[kind].push_back(thisRound[kind]);
        }
        shownRatios.push_back(thisRound[0] / thisRound[1]);
        paintedRatios.push_back(thisRound[2] / thisRound[3]);
    }
    std::printf("platform: %s, runs: %d, medians\n",
                platform != nullptr      ? platform
                : std::getenv("DISPLAY") ? "xcb"
                                         : "default",
                runs);
    for (std::size_t kind = 0; kind < kKinds.size(); ++kind) {
        std::printf("%-44s %7.1f ms\n", kKinds[kind].what, bench_support::median(times[kind]));
    }
    std::printf("ostrum to the baseline, shown, round by round: %s\n",
                bench_support::spreadOf(shownRatios, "%.3f").c_str());
    std::printf("ostrum-virtual to the baseline, first paint:   %s\n",
                bench_support::spreadOf(paintedRatios, "%.3f").c_str());
    return 0;
}
