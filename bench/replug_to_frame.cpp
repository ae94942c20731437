// Time from the virtual interface being plugged in again to the console's
// first frame on the line again, next to the time from opening the interface
// at start-up to the console's first frame (the baseline: the device search,
// the console's opening and its first tick). Both run in one process on the
// console's real tick timer, the replug through the program's own path (the
// watch's descriptor seen by the event loop, the held interface, the console's
// session); runs interleaved, medians printed.
//
//   replug_to_frame [runs]
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/median.h"
#include "console/console_dialog.h"
#include "console/console_storage.h"
#include "dmx/held_interface.h"
#include "dmx/interface_access.h"
#include "dmx/interface_ids.h"
#include "parlec/parlec.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"
#include "sim/virtual_interface_watch.h"
#include "ui/interface_watch_notifier.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRuns = 15;
constexpr std::size_t kKeptRecords = 0;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Turns the event loop until the interface has put one more frame on the line.
void waitForFrameAfter(const sim::VirtualDmxInterface& device, std::uint64_t frames) {
    while (device.framesPutOnLine() <= frames) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

std::shared_ptr<sim::VirtualDmxInterface> plugQuietInterface() {
    auto device = std::make_shared<sim::VirtualDmxInterface>(dmx::kKp30ProductId);
    device->setRecordLimit(kKeptRecords);
    device->setFrameRecordLimit(kKeptRecords);
    sim::Bus::instance().plug(device);
    return device;
}

// From the device search to the first frame of a console just opened.
double startUpToFirstFrame(console::ConsoleStorage& storage) {
    const auto device = plugQuietInterface();
    const Clock::time_point start = Clock::now();
    dmx::DrivenInterface interface;
    dmx::openInterface(interface);
    {
        console::ConsoleDialog dialog(interface, storage);
        dialog.show();
        waitForFrameAfter(*device, 0);
    }
    const double elapsed = millisecondsSince(start);
    interface.close();
    sim::Bus::instance().reset();
    return elapsed;
}

// From the replug to the first frame of the console that was open all along.
double replugToFirstFrame(console::ConsoleStorage& storage) {
    const auto device = plugQuietInterface();
    sim::VirtualInterfaceWatch watch;
    dmx::DrivenInterface interface;
    dmx::HeldInterface held(watch, interface);
    for (const dmx::InterfaceIdentity& identity : watch.present()) {
        held.switchTo(identity);
    }
    watch.takeEvents();
    ui::InterfaceWatchNotifier notifier(watch);
    QObject::connect(&notifier, &ui::InterfaceWatchNotifier::arrived, &notifier,
                     [&held](const dmx::InterfaceIdentity& identity) {
                         held.handle({dmx::InterfaceEventKind::Arrived, identity});
                     });
    QObject::connect(&notifier, &ui::InterfaceWatchNotifier::removed, &notifier,
                     [&held](const dmx::InterfaceIdentity& identity) {
                         held.handle({dmx::InterfaceEventKind::Removed, identity});
                     });
    double elapsed = 0;
    {
        console::ConsoleDialog dialog(interface, storage);
        dialog.show();
        waitForFrameAfter(*device, 0);
        sim::Bus::instance().unplug(device);
        while (!held.lost()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        const std::uint64_t frames = device->framesPutOnLine();
        const Clock::time_point start = Clock::now();
        sim::Bus::instance().replug(device);
        waitForFrameAfter(*device, frames);
        elapsed = millisecondsSince(start);
    }
    interface.close();
    sim::Bus::instance().reset();
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : kDefaultRuns;
    QApplication application(argc, argv);
    console::ConsoleStorage storage;
    std::vector<double> startUp;
    std::vector<double> replug;
    for (int run = 0; run < runs; ++run) {
        startUp.push_back(startUpToFirstFrame(storage));
        replug.push_back(replugToFirstFrame(storage));
    }
    std::printf("replug to first frame again:      median %.2f ms over %d runs\n",
                bench_support::median(replug), runs);
    std::printf("start-up (search, console) to first frame: median %.2f ms over %d runs\n",
                bench_support::median(startUp), runs);
    return 0;
}
