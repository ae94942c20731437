// The baseline program of the start-up and memory figures, built apart from
// ostrum: a small Qt program that does what ostrum does up to its main menu
// (bench/fair_baseline.h: a message box with a line of text, then a dialog
// with the menu's texts and the same icon). With --play it then does what
// the playing console does beyond its dialog: a second thread sends a
// 144-byte report every 25 ms, on a timer of its own.
//
//   ostrum-bench-baseline [--play]
#include <sys/timerfd.h>
#include <unistd.h>

#include <QApplication>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <thread>

#include "bench/fair_baseline.h"

namespace {

constexpr std::size_t kReportSize = 144;
constexpr long kTickNanoseconds = 25'000'000;

// Every 25 ms, a 144-byte report written where nothing keeps it.
void sendReports(int sink) {
    const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const itimerspec every{{0, kTickNanoseconds}, {0, kTickNanoseconds}};
    ::timerfd_settime(timer, 0, &every, nullptr);
    std::array<std::uint8_t, kReportSize> report{};
    for (std::uint8_t step = 0;; ++step) {
        std::uint64_t expirations = 0;
        if (::read(timer, &expirations, sizeof expirations) != sizeof expirations) {
            return;
        }
        report.fill(step);
        if (::write(sink, report.data(), report.size()) < 0) {
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool play = argc > 1 && std::strcmp(argv[1], "--play") == 0;
    QApplication application(argc, argv);
    std::thread player;
    bench_support::runFairBaseline([&](QDialog&) {
        if (play) {
            const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            player = std::thread(sendReports, sink);
            player.detach();
        }
    });
    return 0;
}
