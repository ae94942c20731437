// ostrum on the virtual USB-to-DMX interface, for trying the tool with nothing
// plugged in; the DMX line window beside the main menu shows what would go on
// the line.
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/display_check.h"
#include "app/run_ostrum.h"
#include "dmxline/dmx_line_window.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"
#include "sim/virtual_interface_watch.h"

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

using Interfaces = std::vector<std::shared_ptr<sim::VirtualDmxInterface>>;

// Interface n (from 1) sits on USB port 1-n with serial V000n, so that each
// can be told from the others in the window menu and followed when it is
// unplugged and plugged in again.
std::shared_ptr<sim::VirtualDmxInterface> plugVirtualInterface(int number) {
    sim::DeviceIdentity identity = sim::VirtualDmxInterface::interfaceIdentity(sim::kKp30ProductId);
    identity.port = "1-" + std::to_string(number);
    identity.serial = L"V000" + std::to_wstring(number);
    auto device = std::make_shared<sim::VirtualDmxInterface>(identity);
    device->setRecordLimit(kKeptRecords);
    device->setFrameRecordLimit(kKeptRecords);
    device->setDmxInput(demoInput());
    sim::Bus::instance().plug(device);
    return device;
}

// The line window stands at the right of the screen, clear of the main menu,
// which opens in the middle; with several interfaces, one tab for each.
std::unique_ptr<QWidget> lineWindow(const Interfaces& devices) {
    std::unique_ptr<QWidget> window;
    if (devices.size() == 1) {
        window = std::make_unique<dmxline::DmxLineWindow>(devices.front());
    } else {
        auto tabs = std::make_unique<QTabWidget>();
        tabs->setWindowTitle(QStringLiteral("DMX lines"));
        for (std::size_t i = 0; i < devices.size(); ++i) {
            tabs->addTab(new dmxline::DmxLineWindow(devices[i]),
                         QStringLiteral("Interface %1 (USB port 1-%1)").arg(i + 1));
        }
        window = std::move(tabs);
    }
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
    app::StartOptions options;
    if (const std::optional<int> answered =
            app::answerCommandLine(argc, argv, &options, app::Program::OstrumVirtual)) {
        return *answered;
    }
    // Before anything is said about the interfaces: this is all the run shows.
    if (!app::displayNamed(argc, argv)) {
        return app::kExitNoDisplay;
    }
    Interfaces devices;
    for (int number = 1; number <= options.virtualInterfaces; ++number) {
        devices.push_back(plugVirtualInterface(number));
    }
    sim::VirtualInterfaceWatch watch;
    if (devices.size() == 1) {
        std::fprintf(stderr, "ostrum-virtual: running on the virtual USB-to-DMX interface\n");
    } else {
        std::fprintf(stderr, "ostrum-virtual: running on %zu virtual USB-to-DMX interfaces\n",
                     devices.size());
    }
    return app::runOstrum(argc, argv, options, &watch, [devices] { return lineWindow(devices); });
}
