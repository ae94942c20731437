// Resident memory of the program on the virtual interface, offscreen: once the
// main menu is shown, and after a few seconds of console play (the console
// open, a two-step chase playing on its own tick thread). Next to each figure,
// the fair baseline from the same run: a small Qt program that shows a message
// box with text, then a dialog with the menu's texts and the same icon
// (bench/fair_baseline.h), once shown and after the same seconds. Each figure
// is the median over several fresh processes, run interleaved, with the median
// and spread of each round's difference; each process reports its own
// /proc/self/status.
//
// VmRSS is what is resident at that moment, VmHWM the most that ever was,
// RssAnon the part that is the process's own (heap, stacks) rather than
// mapped files such as the shared libraries.
//
//   resident_memory [runs] [seconds of play]
//   resident_memory --long SECONDS   one long console run as ostrum-virtual runs
//                                    it: memory at the start of play and at its end
//
// The same figures are taken for the program as ostrum-virtual runs it, with
// the DMX line window opened beside the menu once the menu has shown; the
// baseline has no second window.
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/main_menu_dialog.h"
#include "app/menu_ids.h"
#include "bench/fair_baseline.h"
#include "bench/median.h"
#include "bench/spawned_child.h"
#include "console/console_dialog.h"
#include "console/console_ids.h"
#include "dmxline/dmx_line_window.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"
#include "ui/template_dialog.h"

namespace {

constexpr int kDefaultRuns = 9;
constexpr int kDefaultPlaySeconds = 5;
constexpr char kProgramMode[] = "--child-program";
constexpr char kVirtualProgramMode[] = "--child-program-with-line-window";
constexpr char kFairBaselineMode[] = "--child-fair-baseline";
constexpr char kLongRunOption[] = "--long";
// A child reports two samples: when its first window is shown, and after the
// seconds of play; in a long run, a third at its end.
constexpr int kSamplesPerChild = 2;
constexpr int kSamplesPerLongRun = 3;
constexpr int kExitFailed = 1;
constexpr std::size_t kReadChunk = 256;

// As ostrum-virtual runs it: the interface keeps no records.
constexpr std::size_t kKeptRecords = 0;

// The console's chase: two steps on the first two faders.
constexpr int kFirstFader = console::faderId(0);
constexpr int kSecondFader = console::faderId(1);
constexpr int kAddStep = console::kAdd;
constexpr int kRunStop = console::kRun;
constexpr int kStepValues[][2] = {{255, 0}, {0, 255}};

struct Sample {
    long rssKb = 0;
    long hwmKb = 0;
    long anonKb = 0;
};

long statusField(const std::string& text, const char* field) {
    const std::size_t at = text.find(field);
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + std::strlen(field));
}

Sample ownMemory() {
    std::ifstream status("/proc/self/status");
    const std::string text((std::istreambuf_iterator<char>(status)),
                           std::istreambuf_iterator<char>());
    return {statusField(text, "VmRSS:"), statusField(text, "VmHWM:"),
            statusField(text, "RssAnon:")};
}

void reportSample() {
    const Sample sample = ownMemory();
    std::printf("%ld %ld %ld\n", sample.rssKb, sample.hwmKb, sample.anonKb);
    std::fflush(stdout);
}

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "resident_memory: %s\n", why);
    std::_Exit(kExitFailed);
}

template <typename Control>
Control* control(const QWidget* window, int id) {
    auto* found = window->findChild<Control*>(ui::controlName(id));
    if (found == nullptr) {
        fail("a console control is missing");
    }
    return found;
}

// Calls `then` once, after `window` has first been painted. Owned by the
// window.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* window, std::function<void()> then)
        : QObject(window), then_(std::move(then)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && then_) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, std::exchange(then_, {}));
        }
        return false;
    }

private:
    std::function<void()> then_;
};

// Drives the program from its start-up message to a playing console: samples
// the memory once the menu is painted, opens the console, records the chase,
// runs it, and samples again after the seconds of play.
class SessionDriver : public QObject {
public:
    SessionDriver(std::shared_ptr<sim::VirtualDmxInterface> device, int playSeconds, int endSeconds,
                  bool withLineWindow)
        : device_(std::move(device)),
          playSeconds_(playSeconds),
          endSeconds_(endSeconds),
          withLineWindow_(withLineWindow) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) {
            return false;
        }
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            QTimer::singleShot(0, box, &QDialog::accept);  // "find device "KP-30""
        } else if (auto* menu = qobject_cast<app::MainMenuDialog*>(watched)) {
            watchFirstPaint(menu, [this, menu] {
                if (withLineWindow_) {
                    openLineWindow(menu);
                } else {
                    reportSample();
                    menu->openTool(app::kDmxConsole);
                }
            });
        } else if (auto* console = qobject_cast<console::ConsoleDialog*>(watched)) {
            watchFirstPaint(console, [this, console] { playAChase(console); });
        }
        return false;
    }

private:
    void watchFirstPaint(QWidget* window, std::function<void()> then) {
        if (!painted_.contains(window)) {
            painted_.push_back(window);
            new FirstPaint(window, std::move(then));
        }
    }

    // As ostrum-virtual opens it, once the menu has shown; the sample waits for
    // its first paint.
    void openLineWindow(app::MainMenuDialog* menu) {
        lineWindow_ = std::make_unique<dmxline::DmxLineWindow>(device_);
        lineWindow_->adjustSize();
        lineWindow_->setAttribute(Qt::WA_ShowWithoutActivating);
        new FirstPaint(lineWindow_.get(), [menu] {
            reportSample();
            menu->openTool(app::kDmxConsole);
        });
        lineWindow_->show();
    }

    void playAChase(QWidget* console) {
        for (const auto& step : kStepValues) {
            control<QSlider>(console, kFirstFader)->setValue(step[0]);
            control<QSlider>(console, kSecondFader)->setValue(step[1]);
            control<QPushButton>(console, kAddStep)->click();
        }
        control<QPushButton>(console, kRunStop)->click();
        const std::uint64_t framesAtRun = device_->framesPutOnLine();
        QTimer::singleShot(std::chrono::seconds(playSeconds_), [this, console, framesAtRun] {
            if (control<QPushButton>(console, kRunStop)->text() != QStringLiteral("Stop") ||
                device_->framesPutOnLine() == framesAtRun) {
                fail("the chase did not play");
            }
            reportSample();
            if (endSeconds_ <= playSeconds_) {
                std::_Exit(0);
            }
            QTimer::singleShot(std::chrono::seconds(endSeconds_ - playSeconds_), [this, console] {
                if (control<QPushButton>(console, kRunStop)->text() != QStringLiteral("Stop")) {
                    fail("the chase stopped during the long run");
                }
                reportSample();
                std::_Exit(0);
            });
        });
    }

    std::shared_ptr<sim::VirtualDmxInterface> device_;
    int playSeconds_;
    int endSeconds_;
    bool withLineWindow_;
    std::unique_ptr<QWidget> lineWindow_;
    QList<QWidget*> painted_;
};

int runProgramChild(int argc, char** argv, int playSeconds, int endSeconds, bool withLineWindow) {
    auto device = std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId);
    device->setRecordLimit(kKeptRecords);
    device->setFrameRecordLimit(kKeptRecords);
    sim::Bus::instance().plug(device);
    QApplication application(argc, argv);
    app::configureApplication();
    SessionDriver driver(device, playSeconds, endSeconds, withLineWindow);
    application.installEventFilter(&driver);
    app::Application ostrum;
    ostrum.run();
    fail("the program ended before the console had played");
}

int runFairBaselineChild(int argc, char** argv, int playSeconds) {
    QApplication application(argc, argv);
    bench_support::runFairBaseline([playSeconds](QDialog& dialog) {
        new FirstPaint(&dialog, [playSeconds] {
            reportSample();
            QTimer::singleShot(std::chrono::seconds(playSeconds), [] {
                reportSample();
                std::_Exit(0);
            });
        });
    });
    fail("the baseline's dialog closed");
}

// Starts this program in `mode` and returns its samples, or nothing when it
// failed.
std::optional<std::vector<Sample>> sampleChild(const char* self, const char* mode, int playSeconds,
                                               int endSeconds = 0) {
    const std::optional<bench_support::SpawnedChild> child = bench_support::spawnChild(
        self, {mode, std::to_string(playSeconds), std::to_string(endSeconds)});
    if (!child) {
        return std::nullopt;
    }
    std::string output;
    char buffer[kReadChunk];
    for (ssize_t got = 0; (got = read(child->output, buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    const bool exited = bench_support::finishChild(*child);
    std::vector<Sample> samples;
    std::istringstream lines(output);
    Sample sample;
    while (lines >> sample.rssKb >> sample.hwmKb >> sample.anonKb) {
        samples.push_back(sample);
    }
    const std::size_t expected = endSeconds > playSeconds ? kSamplesPerLongRun : kSamplesPerChild;
    if (!exited || samples.size() != expected) {
        return std::nullopt;
    }
    return samples;
}

double medianMb(const std::vector<long>& kilobytes) {
    constexpr double kKilobytesPerMb = 1024.0;
    return bench_support::median(std::vector<double>(kilobytes.begin(), kilobytes.end())) /
           kKilobytesPerMb;
}

// Every run's sample `index`, for each of the three figures.
struct Column {
    std::vector<long> rss, hwm, anon;
};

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
    std::printf("%-46s VmRSS %6.1f MiB  VmHWM %6.1f MiB  RssAnon %6.1f MiB\n", what,
                medianMb(c.rss), medianMb(c.hwm), medianMb(c.anon));
}

// The program's figure less the baseline's, round by round: median and spread.
void printDifference(const char* what, const std::vector<long>& program,
                     const std::vector<long>& baseline) {
    constexpr double kKilobytesPerMb = 1024.0;
    std::vector<double> differences;
    for (std::size_t i = 0; i < program.size(); ++i) {
        differences.push_back(static_cast<double>(program[i] - baseline[i]) / kKilobytesPerMb);
    }
    std::sort(differences.begin(), differences.end());
    std::printf("%-46s median %+5.2f MiB, spread %+5.2f to %+5.2f MiB\n", what,
                bench_support::median(differences), differences.front(), differences.back());
}

int runLong(const char* self, int endSeconds) {
    const auto samples = sampleChild(self, kVirtualProgramMode, kDefaultPlaySeconds, endSeconds);
    if (!samples) {
        std::fprintf(stderr, "the long run failed\n");
        return kExitFailed;
    }
    const auto show = [](const char* what, const Sample& sample) {
        constexpr double kKilobytesPerMb = 1024.0;
        std::printf("%-44s VmRSS %7.2f MiB  VmHWM %7.2f MiB  RssAnon %7.2f MiB\n", what,
                    sample.rssKb / kKilobytesPerMb, sample.hwmKb / kKilobytesPerMb,
                    sample.anonKb / kKilobytesPerMb);
    };
    std::printf(
        "platform: %s, one console run of %d s, as ostrum-virtual runs it (the DMX line "
        "window redrawing beside it)\n",
        std::getenv("QT_QPA_PLATFORM"), endSeconds);
    show("main menu shown", (*samples)[0]);
    std::printf("after %d s of play:\n", kDefaultPlaySeconds);
    show("  start of the run", (*samples)[1]);
    std::printf("after %d s of play:\n", endSeconds);
    show("  end of the run", (*samples)[2]);
    std::printf("growth from start to end: VmRSS %+ld kB, RssAnon %+ld kB\n",
                (*samples)[2].rssKb - (*samples)[1].rssKb,
                (*samples)[2].anonKb - (*samples)[1].anonKb);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    if (argc > 3 && std::strcmp(argv[1], kProgramMode) == 0) {
        return runProgramChild(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]), false);
    }
    if (argc > 3 && std::strcmp(argv[1], kVirtualProgramMode) == 0) {
        return runProgramChild(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]), true);
    }
    if (argc > 2 && std::strcmp(argv[1], kFairBaselineMode) == 0) {
        return runFairBaselineChild(argc, argv, std::atoi(argv[2]));
    }
    if (argc > 2 && std::strcmp(argv[1], kLongRunOption) == 0) {
        return runLong(argv[0], std::max(kDefaultPlaySeconds + 1, std::atoi(argv[2])));
    }

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    const int playSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultPlaySeconds;
    constexpr std::array kModes{kProgramMode, kFairBaselineMode, kVirtualProgramMode};
    std::array<std::vector<std::vector<Sample>>, kModes.size()> samples;
    for (int i = 0; i < runs; ++i) {
        // The order turns each round.
        for (std::size_t k = 0; k < kModes.size(); ++k) {
            const std::size_t kind = (k + static_cast<std::size_t>(i)) % kModes.size();
            const auto taken = sampleChild(argv[0], kModes[kind], playSeconds);
            if (!taken) {
                std::fprintf(stderr, "a child failed to report its memory (%s)\n", kModes[kind]);
                return kExitFailed;
            }
            samples[kind].push_back(*taken);
        }
    }
    const auto& program = samples[0];
    const auto& baseline = samples[1];
    const auto& withLineWindow = samples[2];
    std::printf("platform: %s, runs: %d, seconds of play: %d, medians\n",
                std::getenv("QT_QPA_PLATFORM"), runs, playSeconds);
    const Column menu = column(program, 0);
    const Column baselineShown = column(baseline, 0);
    const Column playing = column(program, 1);
    const Column baselineLater = column(baseline, 1);
    printRow("main menu shown (ostrum, virtual KP-30)", menu);
    printRow("fair baseline's dialog shown", baselineShown);
    printRow("console playing a chase", playing);
    printRow("fair baseline after as long", baselineLater);
    printDifference("menu shown, VmRSS above the baseline:", menu.rss, baselineShown.rss);
    printDifference("menu shown, RssAnon above the baseline:", menu.anon, baselineShown.anon);
    printDifference("console playing, VmRSS above the baseline:", playing.rss, baselineLater.rss);
    printDifference("console playing, RssAnon above the baseline:", playing.anon,
                    baselineLater.anon);
    const Column virtualMenu = column(withLineWindow, 0);
    const Column virtualPlaying = column(withLineWindow, 1);
    std::printf("as ostrum-virtual, with the DMX line window beside the menu:\n");
    printRow("menu and line window shown", virtualMenu);
    printRow("console playing a chase", virtualPlaying);
    printDifference("menu and line window, VmRSS above the baseline:", virtualMenu.rss,
                    baselineShown.rss);
    printDifference("console playing, VmRSS above the baseline:", virtualPlaying.rss,
                    baselineLater.rss);
    return 0;
}
