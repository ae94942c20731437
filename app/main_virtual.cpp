// ostrum on the virtual USB-to-DMX interface, for trying the tool with nothing
// plugged in; the DMX line window beside the main menu shows what would go on
// the line.
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/run_ostrum.h"
#include "dmxline/dmx_line_window.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {

// Nobody reads the interface's records here: the line window asks for the
// last frame and the count of frames.
constexpr std::size_t kKeptRecords = 0;

constexpr std::uint8_t kDemoMarkCode = 12;
constexpr std::uint16_t kDemoInterval = 23;
constexpr std::size_t kUniverseSlots = 512;

// A received universe for the viewer to show: a ramp over the channels.
sim::DmxInput demoInput() {
    sim::DmxInput input;
    input.markCode = kDemoMarkCode;
    input.startCode = 0;
    input.interval = kDemoInterval;
    input.dmxSlots.resize(kUniverseSlots);
    for (std::size_t i = 0; i < input.dmxSlots.size(); ++i) {
        input.dmxSlots[i] = static_cast<std::uint8_t>(i);
    }
    return input;
}

// The line window stands at the right of the screen, clear of the main menu,
// which opens in the middle.
std::unique_ptr<QWidget> lineWindow(std::shared_ptr<sim::VirtualDmxInterface> device) {
    auto window = std::make_unique<dmxline::DmxLineWindow>(std::move(device));
    window->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        window->move(available.right() - window->frameGeometry().width(), available.top());
    }
    // It comes after the menu, and leaves the focus there.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> answered = app::answerCommandLine(argc, argv)) {
        return *answered;
    }
    auto device = std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId);
    device->setRecordLimit(kKeptRecords);
    device->setFrameRecordLimit(kKeptRecords);
    device->setDmxInput(demoInput());
    sim::Bus::instance().plug(device);
    std::fprintf(stderr, "ostrum-virtual: running on the virtual USB-to-DMX interface\n");
    return app::runOstrum(argc, argv, [device] { return lineWindow(device); });
}
