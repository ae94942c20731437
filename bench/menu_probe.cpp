// Loaded into the shipped programs and into the baseline program alike
// (LD_PRELOAD), so that both pay the same for it: it answers the start-up
// message box at once and reports on standard output when the first dialog
// that is not a message box (ostrum's main menu, the baseline's dialog) is
// shown or first painted, or samples the process's memory there and after a
// while of play. Set by the environment:
//   OSTRUM_PROBE=shown|painted|memory
//   OSTRUM_PROBE_PLAY_SECONDS=N[,M...] (memory) seconds of play after which a
//                                 sample is taken, each counted from the start of play
//   OSTRUM_PROBE_LINE_WINDOW=1    (memory) after the sample at the menu, one more
//                                 once a second window is first painted
//                                 (ostrum-virtual's line window)
//   OSTRUM_PROBE_CONSOLE=1        (memory) opens ostrum's DMX console from the
//                                 menu and plays a two-step chase on it
// A shown or painted report is a line "shown"; a memory sample a line
// "VmRSS VmHWM RssAnon" in kB.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include <algorithm>

#include "app/menu_ids.h"
#include "console/console_ids.h"

namespace {

constexpr int kExitFailed = 3;
constexpr int kStepValues[][2] = {{255, 0}, {0, 255}};

QString controlName(int id) {
    return QStringLiteral("id%1").arg(id);  // as the program's dialogs name their controls
}

long statusField(const std::string& text, const char* field) {
    const std::size_t at = text.find(field);
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + std::strlen(field));
}

void reportMemory() {
    std::ifstream status("/proc/self/status");
    const std::string text((std::istreambuf_iterator<char>(status)),
                           std::istreambuf_iterator<char>());
    std::printf("%ld %ld %ld\n", statusField(text, "VmRSS:"), statusField(text, "VmHWM:"),
                statusField(text, "RssAnon:"));
    std::fflush(stdout);
}

[[noreturn]] void reportAndExit(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
    std::_Exit(0);
}

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "menu probe: %s\n", why);
    std::_Exit(kExitFailed);
}

template <typename Control>
Control* control(const QWidget* window, int id) {
    auto* found = window->findChild<Control*>(controlName(id));
    if (found == nullptr) {
        fail("a control is missing");
    }
    return found;
}

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

class Probe : public QObject {
public:
    Probe()
        : mode_(std::getenv("OSTRUM_PROBE") ? std::getenv("OSTRUM_PROBE") : ""),
          playSeconds_(samplesAt(std::getenv("OSTRUM_PROBE_PLAY_SECONDS"))),
          waitForLineWindow_(environmentSet("OSTRUM_PROBE_LINE_WINDOW")),
          openConsole_(environmentSet("OSTRUM_PROBE_CONSOLE")) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || !widget->isWindow()) {
            return false;
        }
        if (event->type() == QEvent::Show) {
            shown(widget);
        } else if (event->type() == QEvent::Paint) {
            painted(widget);
        }
        return false;
    }

private:
    void shown(QWidget* window) {
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            QTimer::singleShot(0, box, &QDialog::accept);  // "find device "KP-30""
            return;
        }
        if (menu_ == nullptr && qobject_cast<QDialog*>(window) != nullptr) {
            menu_ = window;
            if (mode_ == "shown") {
                reportAndExit("shown");
            }
        }
    }

    // Once the window's paint is done and put on the screen.
    void painted(QWidget* window) {
        if (window == menu_ && !menuPainted_) {
            menuPainted_ = true;
            QTimer::singleShot(0, this, [this] { afterMenuPaint(); });
        } else if (window != menu_ && menuPainted_ && waitingForLineWindow_ &&
                   qobject_cast<QDialog*>(window) == nullptr) {
            waitingForLineWindow_ = false;
            QTimer::singleShot(0, this, [this] { firstSample(); });
        } else if (console_ == nullptr && openedConsole_ && window != menu_ &&
                   window->findChild<QPushButton*>(controlName(console::kRun)) != nullptr) {
            console_ = window;
            QTimer::singleShot(0, this, [this] { playAChase(); });
        }
    }

    void afterMenuPaint() {
        if (mode_ == "painted") {
            reportAndExit("shown");
        }
        if (mode_ != "memory") {
            return;
        }
        if (waitForLineWindow_) {
            reportMemory();
            waitingForLineWindow_ = true;
        } else {
            firstSample();
        }
    }

    void firstSample() {
        reportMemory();
        if (openConsole_) {
            openedConsole_ = true;
            control<QPushButton>(menu_, app::kDmxConsole)->click();
        } else {
            sampleDuringPlay([] { return true; });
        }
    }

    // A sample after each of the seconds of play; the process ends after the
    // last. `playing` says whether play still goes on.
    void sampleDuringPlay(const std::function<bool()>& playing) {
        for (std::size_t i = 0; i < playSeconds_.size(); ++i) {
            const bool last = i + 1 == playSeconds_.size();
            QTimer::singleShot(std::chrono::seconds(playSeconds_[i]), this, [playing, last] {
                if (!playing()) {
                    fail("the chase did not play");
                }
                reportMemory();
                if (last) {
                    std::_Exit(0);
                }
            });
        }
    }

    static std::vector<int> samplesAt(const char* text) {
        std::vector<int> seconds;
        for (const QString& part : QString::fromLatin1(text ? text : "5").split(QLatin1Char(','))) {
            seconds.push_back(std::max(1, part.toInt()));
        }
        return seconds;
    }

    void playAChase() {
        for (const auto& step : kStepValues) {
            control<QSlider>(console_, console::faderId(0))->setValue(step[0]);
            control<QSlider>(console_, console::faderId(1))->setValue(step[1]);
            control<QPushButton>(console_, console::kAdd)->click();
        }
        control<QPushButton>(console_, console::kRun)->click();
        sampleDuringPlay([this] {
            return control<QPushButton>(console_, console::kRun)->text() == QStringLiteral("Stop");
        });
    }

    std::string mode_;
    std::vector<int> playSeconds_;
    bool waitForLineWindow_;
    bool openConsole_;
    QWidget* menu_ = nullptr;
    QWidget* console_ = nullptr;
    bool menuPainted_ = false;
    bool waitingForLineWindow_ = false;
    bool openedConsole_ = false;
};

void installProbe() {
    // Owned by the application, gone with it.
    auto* probe = new Probe;
    probe->setParent(qApp);
    qApp->installEventFilter(probe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
