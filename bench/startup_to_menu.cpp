// Time from starting the program to a shown main menu on the virtual KP-30
// interface (its "find device" message answered at once), next to the fair
// baseline from the same run: a small Qt program that shows a message box with
// a line of text, then a dialog with the menu's texts and the same icon
// (bench/fair_baseline.h). An empty dialog, which draws no text and shows no
// message box, is timed too, for reference. Each figure is a fresh process;
// the kinds run interleaved, in an order that turns each round, and each
// round's ratio to the baseline of the same round is taken, so that the
// machine's neighbours move both sides of a ratio alike.
//
//   startup_to_menu [runs]
//
// Offscreen unless a display is set: under X, `xvfb-run -a startup_to_menu`.
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_menu_dialog.h"
#include "bench/fair_baseline.h"
#include "bench/median.h"
#include "bench/spawned_child.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRuns = 21;
constexpr char kShownLine = '\n';

enum Kind { kOstrum, kFairBaseline, kEmptyDialog, kKinds };
constexpr std::array<const char*, kKinds> kModes{"--child-menu", "--child-fair-baseline",
                                                 "--child-empty-dialog"};

void reportShownAndExit() {
    std::fputc(kShownLine, stdout);
    std::fflush(stdout);
    std::_Exit(0);
}

// Answers the start-up message at once and reports the main menu as soon as
// it is shown.
class MenuWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (qobject_cast<app::MainMenuDialog*>(watched) != nullptr) {
                reportShownAndExit();
            }
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                QTimer::singleShot(0, box, &QDialog::accept);
            }
        }
        return false;
    }
};

class DialogWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched) != nullptr) {
            reportShownAndExit();
        }
        return false;
    }
};

int runMenuChild(int argc, char** argv) {
    sim::Bus::instance().plug(std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId));
    QApplication application(argc, argv);
    app::configureApplication();
    MenuWatcher watcher;
    application.installEventFilter(&watcher);
    app::Application app;
    app.run();
    return 1;  // the menu never showed
}

int runFairBaselineChild(int argc, char** argv) {
    QApplication application(argc, argv);
    bench_support::runFairBaseline([](QDialog&) { reportShownAndExit(); });
    return 1;
}

int runEmptyDialogChild(int argc, char** argv) {
    QApplication application(argc, argv);
    DialogWatcher watcher;
    application.installEventFilter(&watcher);
    QDialog dialog;
    dialog.exec();
    return 1;
}

// Starts this program in `mode` and returns the milliseconds until it reported
// its window shown, or a negative value when it failed.
double timeChild(const char* self, const char* mode) {
    const auto start = Clock::now();
    const std::optional<bench_support::SpawnedChild> child =
        bench_support::spawnChild(self, {mode});
    if (!child) {
        return -1;
    }
    char line = 0;
    const ssize_t got = read(child->output, &line, 1);
    const auto shown = Clock::now();
    const bool exited = bench_support::finishChild(*child);
    if (got != 1 || line != kShownLine || !exited) {
        return -1;
    }
    return std::chrono::duration<double, std::milli>(shown - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    if (argc > 1 && std::strcmp(argv[1], kModes[kOstrum]) == 0) {
        return runMenuChild(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], kModes[kFairBaseline]) == 0) {
        return runFairBaselineChild(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], kModes[kEmptyDialog]) == 0) {
        return runEmptyDialogChild(argc, argv);
    }

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    std::array<std::vector<double>, kKinds> times;
    std::vector<double> ratios;
    for (int round = 0; round < runs; ++round) {
        std::array<double, kKinds> thisRound{};
        for (int k = 0; k < kKinds; ++k) {
            const int kind = (k + round) % kKinds;
            thisRound[kind] = timeChild(argv[0], kModes[kind]);
            if (thisRound[kind] < 0) {
                std::fprintf(stderr, "a child failed to show its window (%s)\n", kModes[kind]);
                return 1;
            }
            times[kind].push_back(thisRound[kind]);
        }
        ratios.push_back(thisRound[kOstrum] / thisRound[kFairBaseline]);
    }
    std::sort(ratios.begin(), ratios.end());
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("platform: %s, runs: %d, medians\n",
                platform != nullptr      ? platform
                : std::getenv("DISPLAY") ? "xcb"
                                         : "default",
                runs);
    std::printf("start to shown main menu (ostrum, virtual KP-30):  %7.1f ms\n",
                bench_support::median(times[kOstrum]));
    std::printf("fair baseline (message box, then a dialog):        %7.1f ms\n",
                bench_support::median(times[kFairBaseline]));
    std::printf("empty dialog (for reference):                      %7.1f ms\n",
                bench_support::median(times[kEmptyDialog]));
    std::printf(
        "ratio to the fair baseline, round by round: median %.3f, spread %.3f-%.3f,"
        " middle half %.3f-%.3f\n",
        bench_support::median(ratios), ratios.front(), ratios.back(), ratios[ratios.size() / 4],
        ratios[(ratios.size() * 3) / 4]);
    return 0;
}
