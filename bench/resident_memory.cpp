// Resident memory of the shipped programs, offscreen on a desktop's screen
// (the widget tests' tests/support/desktop_screen.json, 1920 x 1080: the
// offscreen platform's own screen is 800 pixels wide, narrower than the
// console, which it would show fitted into it with scroll bars), next to the
// baseline program
// (bench/baseline_program.cpp), built apart, from the same run: once
// the main menu is painted, and after a few seconds of console play (the
// console open from the menu, a two-step chase playing on its tick). The
// baseline is sampled once its dialog is painted, and, as `--play`, after as
// many seconds of what the playing console does beyond its dialog: a second
// thread sending a 144-byte report every 25 ms. ostrum runs on a virtual
// KP-30; ostrum-virtual is sampled once more between the two, when its DMX
// line window, a second window the baseline does not have, has been painted
// too. Each figure is the median over fresh processes, run
// interleaved in an order that turns each round, with the median and spread
// of each round's difference; the probe loaded into each (bench/menu_probe.cpp)
// reports the process's own /proc/self/status.
//
// VmRSS is what is resident at that moment, VmHWM the most that ever was,
// RssAnon the part that is the process's own (heap, stacks) rather than
// mapped files such as the shared libraries.
//
//   resident_memory [runs] [seconds of play]
//   resident_memory --long SECONDS   one long console run of ostrum-virtual:
//                                    memory after 5 s of play and at its end
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/median.h"
#include "bench/shipped_programs.h"

namespace {

using bench_support::Shipped;

constexpr int kDefaultRuns = 9;
constexpr int kDefaultPlaySeconds = 5;
constexpr char kLongRunOption[] = "--long";
constexpr int kExitFailed = 1;
constexpr double kKilobytesPerMb = 1024.0;

struct Sample {
    long rssKb = 0;
    long hwmKb = 0;
    long anonKb = 0;
};

struct Kind {
    Shipped program;
    std::vector<std::string> probe;
    const char* what;
    // What the probe reports: one at the menu, one once a second window is
    // painted (when asked to wait for it), one for each time of play.
    std::size_t samples;
};

// The probe's samples, or nothing when the run failed or said too little.
std::optional<std::vector<Sample>> sampleRun(const Kind& kind, const std::string& playSeconds) {
    std::vector<std::string> probe = kind.probe;
    probe.push_back("OSTRUM_PROBE=memory");
    probe.push_back("OSTRUM_PROBE_PLAY_SECONDS=" + playSeconds);
    const auto run = bench_support::runProbed(kind.program, probe);
    if (!run) {
        return std::nullopt;
    }
    std::vector<Sample> samples;
    for (const std::string& line : run->lines) {
        Sample sample;
        if (std::istringstream(line) >> sample.rssKb >> sample.hwmKb >> sample.anonKb) {
            samples.push_back(sample);
        }
    }
    if (samples.size() != kind.samples) {
        return std::nullopt;
    }
    return samples;
}

double medianMb(const std::vector<long>& kilobytes) {
    return bench_support::median(std::vector<double>(kilobytes.begin(), kilobytes.end())) /
           kKilobytesPerMb;
}

struct Column {
    std::vector<long> rss, hwm, anon;
};

// Every run's sample `index`.
Column column(const std::vector<std::vector<Sample>>& runs, std::size_t index) {
    Column c;
    for (const auto& samples : runs) {
        c.rss.push_back(samples[index].rssKb);
        c.hwm.push_back(samples[index].hwmKb);
        c.anon.push_back(samples[index].anonKb);
    }
    return c;
}

void printRow(const char* what, const Column& c) {
    std::printf("%-50s VmRSS %6.2f MiB  VmHWM %6.2f MiB  RssAnon %6.2f MiB\n", what,
                medianMb(c.rss), medianMb(c.hwm), medianMb(c.anon));
}

// The program's figure less the baseline's, round by round.
void printDifference(const char* what, const std::vector<long>& program,
                     const std::vector<long>& baseline) {
    std::vector<double> differences;
    for (std::size_t i = 0; i < program.size(); ++i) {
        differences.push_back(static_cast<double>(program[i] - baseline[i]) / kKilobytesPerMb);
    }
    std::printf("%-50s %s MiB\n", what, bench_support::spreadOf(differences, "%+.2f").c_str());
}

int runLong(int endSeconds) {
    const Kind kind{Shipped::OstrumVirtual,
                    {"OSTRUM_PROBE_CONSOLE=1", "OSTRUM_PROBE_LINE_WINDOW=1"},
                    "ostrum-virtual",
                    4};
    const auto samples =
        sampleRun(kind, std::to_string(kDefaultPlaySeconds) + "," + std::to_string(endSeconds));
    if (!samples) {
        std::fprintf(stderr, "the long run failed\n");
        return kExitFailed;
    }
    const auto show = [](const char* what, const Sample& sample) {
        std::printf("%-44s VmRSS %7.2f MiB  VmHWM %7.2f MiB  RssAnon %7.2f MiB\n", what,
                    sample.rssKb / kKilobytesPerMb, sample.hwmKb / kKilobytesPerMb,
                    sample.anonKb / kKilobytesPerMb);
    };
    std::printf("platform: %s, one console run of %d s of ostrum-virtual (the DMX line window "
                "redrawing beside it)\n",
                std::getenv("QT_QPA_PLATFORM"), endSeconds);
    show("main menu and line window painted", (*samples)[1]);
    show("after 5 s of play", (*samples)[2]);
    show("at the end of the run", (*samples)[3]);
    std::printf("growth from 5 s to the end: VmRSS %+ld kB, RssAnon %+ld kB\n",
                (*samples)[3].rssKb - (*samples)[2].rssKb,
                (*samples)[3].anonKb - (*samples)[2].anonKb);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* platform = std::getenv("QT_QPA_PLATFORM");
        platform == nullptr || std::strcmp(platform, "offscreen") == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" OSTRUM_DESKTOP_SCREEN, 1);
    }
    if (argc > 2 && std::strcmp(argv[1], kLongRunOption) == 0) {
        return runLong(std::max(kDefaultPlaySeconds + 1, std::atoi(argv[2])));
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    const int playSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultPlaySeconds;
    const std::array<Kind, 4> kinds{
        Kind{Shipped::Ostrum, {"OSTRUM_PROBE_CONSOLE=1"}, "ostrum", 2},
        Kind{Shipped::OstrumVirtual,
             {"OSTRUM_PROBE_CONSOLE=1", "OSTRUM_PROBE_LINE_WINDOW=1"},
             "ostrum-virtual",
             3},
        Kind{Shipped::Baseline, {}, "baseline", 2},
        Kind{Shipped::BaselinePlaying, {}, "baseline --play", 2},
    };
    std::array<std::vector<std::vector<Sample>>, kinds.size()> samples;
    for (int round = 0; round < runs; ++round) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            const std::size_t kind = (k + static_cast<std::size_t>(round)) % kinds.size();
            const auto taken = sampleRun(kinds[kind], std::to_string(playSeconds));
            if (!taken) {
                std::fprintf(stderr, "a child failed to report its memory (%s)\n",
                             kinds[kind].what);
                return kExitFailed;
            }
            samples[kind].push_back(*taken);
        }
    }
    std::printf("platform: %s, runs: %d, seconds of play: %d, medians\n",
                std::getenv("QT_QPA_PLATFORM"), runs, playSeconds);
    const Column ostrumMenu = column(samples[0], 0);
    const Column ostrumPlaying = column(samples[0], 1);
    const Column virtualMenu = column(samples[1], 0);
    const Column virtualWithLineWindow = column(samples[1], 1);
    const Column virtualPlaying = column(samples[1], 2);
    const Column baselineShown = column(samples[2], 0);
    const Column baselinePlaying = column(samples[3], 1);
    printRow("ostrum (virtual KP-30), main menu painted", ostrumMenu);
    printRow("ostrum, console playing a chase", ostrumPlaying);
    printRow("ostrum-virtual, main menu painted", virtualMenu);
    printRow("ostrum-virtual, its line window painted too", virtualWithLineWindow);
    printRow("ostrum-virtual, console playing a chase", virtualPlaying);
    printRow("baseline, its dialog painted", baselineShown);
    printRow("baseline --play, after as long", baselinePlaying);
    printDifference("ostrum at the menu, VmRSS above the baseline:", ostrumMenu.rss,
                    baselineShown.rss);
    printDifference("ostrum at the menu, RssAnon above the baseline:", ostrumMenu.anon,
                    baselineShown.anon);
    printDifference("ostrum playing, VmRSS above the baseline playing:", ostrumPlaying.rss,
                    baselinePlaying.rss);
    printDifference("ostrum-virtual at the menu, VmRSS above:", virtualMenu.rss,
                    baselineShown.rss);
    printDifference("ostrum-virtual with its line window, VmRSS above:",
                    virtualWithLineWindow.rss, baselineShown.rss);
    printDifference("ostrum-virtual playing, VmRSS above:", virtualPlaying.rss,
                    baselinePlaying.rss);
    return 0;
}
