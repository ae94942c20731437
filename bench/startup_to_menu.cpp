// Time from starting the program to a shown main menu on the virtual
// interface, next to the time to show an empty dialog (the baseline: process
// start, Qt and the platform plugin). Each figure is the median of several
// fresh processes, run interleaved.
//
//   startup_to_menu [runs]
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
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
#include "bench/median.h"
#include "bench/spawned_child.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRuns = 15;
constexpr char kMenuMode[] = "--child-menu";
constexpr char kEmptyDialogMode[] = "--child-empty-dialog";
constexpr char kShownLine = '\n';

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
    if (argc > 1 && std::strcmp(argv[1], kMenuMode) == 0) {
        return runMenuChild(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], kEmptyDialogMode) == 0) {
        return runEmptyDialogChild(argc, argv);
    }

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    std::vector<double> menu;
    std::vector<double> empty;
    for (int i = 0; i < runs; ++i) {
        const double m = timeChild(argv[0], kMenuMode);
        const double e = timeChild(argv[0], kEmptyDialogMode);
        if (m < 0 || e < 0) {
            std::fprintf(stderr, "a child failed to show its window\n");
            return 1;
        }
        menu.push_back(m);
        empty.push_back(e);
    }
    std::printf("platform: %s, runs: %d\n",
                std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "default", runs);
    std::printf("start to shown main menu (ostrum-virtual): median %.1f ms\n",
                bench_support::median(menu));
    std::printf("start to shown empty dialog (baseline):    median %.1f ms\n",
                bench_support::median(empty));
    return 0;
}
