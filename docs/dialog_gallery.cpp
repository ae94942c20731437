#include "docs/dialog_gallery.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <fstream>
#include <string>
#include <type_traits>

#include "app/about_dialog.h"
#include "app/main_menu_dialog.h"
#include "console/console_dialog.h"
#include "console/console_ids.h"
#include "dmxline/dmx_line_window.h"
#include "firmware/firmware_upgrade_dialog.h"
#include "firmware/firmware_upgrade_ids.h"
#include "setup/auto_address_setup_dialog.h"
#include "setup/fixture_standard_setup_dialog.h"
#include "setup/manual_address_setup_dialog.h"
#include "setup/setup_chooser_dialog.h"
#include "setup/setup_ids.h"
#include "sim/virtual_bus.h"
#include "ui/fixed_layout_dialog.h"
#include "ui/tick_source.h"
#include "viewer/viewer_dialog.h"

namespace docs {

namespace {

// Enough polls for both replies to have been shown once.
constexpr int kViewerPolls = 4;
// Far enough into the transfer for the progress bar to show it.
constexpr int kUpgradeTicks = 86 + 5 * 8;
// The manual setup's waiting phase, and a part of the automatic setup's run.
constexpr int kManualWaitingTicks = 200;
constexpr int kAutoRunTicks = 100;

// A firmware file of one block of 8 KiB, 512 bytes a frame, at a path that is
// the same at every run, so the screenshot is too.
std::string writeSampleFirmware() {
    const QString folder = QDir::temp().filePath(QStringLiteral("ostrum-screenshots"));
    QDir().mkpath(folder);
    const std::string path = QDir(folder).filePath(QStringLiteral("fixture.mqv")).toStdString();
    std::ofstream file(path, std::ios::binary);
    file << std::string("Torvan product firmware upgrade file\0\n", 38) << "\x0a\x0b\x0c";
    constexpr std::uint32_t kDataLength = 8192;
    const char header[] = {0x01, 0x02, 0x00, 0x20, 0x00, 0x00, 0x00,
                           0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
    static_assert(kDataLength == 0x2000);
    file.write(header, sizeof header);
    file << std::string(kDataLength, '\x5a');
    return path;
}

// Ticks the gallery gives by hand, so a picture shows the same point of a run
// every time.
class HandTicks : public ui::TickSource {
public:
    void start(std::chrono::milliseconds period) override {
        period_ = period;
        active_ = true;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    std::chrono::milliseconds period() const override { return period_; }

    void tick(int times) {
        for (int i = 0; i < times && active_; ++i) {
            fire();
        }
    }

private:
    std::chrono::milliseconds period_{0};
    bool active_ = false;
};

// Makes the dialog's tick source and keeps a pointer to it, which lives as
// long as the dialog.
ui::TickSourceMaker handTicks(HandTicks*& made) {
    return [&made]() -> std::unique_ptr<ui::TickSource> {
        auto ticks = std::make_unique<HandTicks>();
        made = ticks.get();
        return ticks;
    };
}

template <typename Dialog>
std::unique_ptr<QWidget> shown() {
    std::unique_ptr<Dialog> dialog;
    if constexpr (std::is_constructible_v<Dialog, dmx::DrivenInterface&>) {
        dialog = std::make_unique<Dialog>(galleryInterface());
    } else {
        dialog = std::make_unique<Dialog>();
    }
    dialog->show();
    return dialog;
}

std::unique_ptr<QWidget> viewerWithSignal() {
    HandTicks* ticks = nullptr;
    auto viewer =
        std::make_unique<viewer::ViewerDialog>(galleryInterface(), nullptr, handTicks(ticks));
    viewer->show();
    ticks->tick(kViewerPolls);
    return viewer;
}

std::unique_ptr<QWidget> upgradeUnderWay() {
    HandTicks* ticks = nullptr;
    auto upgrade = std::make_unique<firmware::FirmwareUpgradeDialog>(galleryInterface(), nullptr,
                                                                     handTicks(ticks));
    upgrade->show();
    upgrade->findChild<QLineEdit*>(ui::controlName(firmware::kFilePath))
        ->setText(QString::fromStdString(writeSampleFirmware()));
    upgrade->findChild<QPushButton*>(ui::controlName(firmware::kUpgrade))->click();
    ticks->tick(kUpgradeTicks);
    return upgrade;
}

std::unique_ptr<QWidget> autoSetupUnderWay() {
    HandTicks* ticks = nullptr;
    auto setup = std::make_unique<setup::AutoAddressSetupDialog>(galleryInterface(), nullptr,
                                                                 handTicks(ticks));
    setup->show();
    setup->findChild<QScrollBar*>(ui::controlName(setup::auto_ids::kFirstAddressBar))
        ->setValue(17 - 1);
    setup->findChild<QPushButton*>(ui::controlName(setup::auto_ids::kSetup))->click();
    ticks->tick(kAutoRunTicks);
    return setup;
}

// Fixture 5 given address 300, after the waiting phase, both chosen with
// their scroll bars.
std::unique_ptr<QWidget> manualSetupAddressing() {
    HandTicks* ticks = nullptr;
    auto setup = std::make_unique<setup::ManualAddressSetupDialog>(galleryInterface(), nullptr,
                                                                   handTicks(ticks));
    setup->show();
    ticks->tick(kManualWaitingTicks);
    setup->findChild<QScrollBar*>(ui::controlName(setup::manual_ids::kFixtureBar))->setValue(5 - 1);
    setup->findChild<QScrollBar*>(ui::controlName(setup::manual_ids::kAddressBar))
        ->setValue(300 - 1);
    ticks->tick(1);
    setup->findChild<QPushButton*>(ui::controlName(setup::manual_ids::kSetup))->click();
    ticks->tick(1);
    return setup;
}

// What the console keeps between openings, made before the dialog that works
// on it and gone after it.
struct ConsoleStorageHolder {
    console::ConsoleStorage consoleStorage;
};

template <typename Dialog>
class WithConsoleStorage : private ConsoleStorageHolder, public Dialog {
public:
    explicit WithConsoleStorage(dmx::DrivenInterface& interface)
        : Dialog(interface, consoleStorage) {}
};

// A console with a few channels up and three recorded steps. Its tick is not
// started: the picture needs no output.
std::unique_ptr<QWidget> consoleWithAChase() {
    auto dmxConsole =
        std::make_unique<WithConsoleStorage<console::ConsoleDialog>>(galleryInterface());
    dmxConsole->setTickTimerStarter([](std::chrono::milliseconds, std::function<void()>) {
        return std::unique_ptr<console::PeriodicTimer>();
    });
    dmxConsole->show();
    const auto fader = [&](int column) {
        return dmxConsole->findChild<QSlider*>(ui::controlName(console::faderId(column)));
    };
    auto* add = dmxConsole->findChild<QPushButton*>(ui::controlName(console::kAdd));
    constexpr int kSteps = 3;
    constexpr int kFadersPerStep = 6;
    for (int step = 0; step < kSteps; ++step) {
        for (int column = 0; column < kFadersPerStep; ++column) {
            fader(column)->setValue((column + 1) * 40 * (step + 1) % 256);
        }
        add->click();
    }
    dmxConsole->findChild<QSlider*>(ui::controlName(console::kSpeed))->setValue(9);
    dmxConsole->findChild<QSlider*>(ui::controlName(console::kFadeTime))->setValue(10);
    return dmxConsole;
}

// The line window of ostrum-virtual while the manual setup sends its slot
// frame: fixture 5 selected, with address 300.
std::unique_ptr<QWidget> lineWindowDuringManualSetup() {
    std::shared_ptr<sim::VirtualDmxInterface> device;
    for (const auto& plugged : sim::Bus::instance().devices()) {
        if (auto dmxInterface = std::dynamic_pointer_cast<sim::VirtualDmxInterface>(plugged)) {
            device = dmxInterface;
        }
    }
    const std::unique_ptr<QWidget> setup = manualSetupAddressing();
    auto window = std::make_unique<dmxline::DmxLineWindow>(device);
    window->show();
    window->refresh();
    return window;
}

}  // namespace

dmx::DrivenInterface& galleryInterface() {
    static dmx::DrivenInterface interface;
    return interface;
}

std::vector<GalleryEntry> gallery() {
    return {
        {QStringLiteral("main_menu"), shown<WithConsoleStorage<app::MainMenuDialog>>},
        {QStringLiteral("about_box"), shown<app::AboutDialog>},
        {QStringLiteral("dmx_console"), consoleWithAChase},
        {QStringLiteral("dmx_viewer"), viewerWithSignal},
        {QStringLiteral("firmware_upgrade"), upgradeUnderWay},
        {QStringLiteral("fixture_setup"), shown<setup::SetupChooserDialog>},
        {QStringLiteral("auto_address_setup"), shown<setup::AutoAddressSetupDialog>},
        {QStringLiteral("auto_address_setup_running"), autoSetupUnderWay},
        {QStringLiteral("manual_address_setup_waiting"), shown<setup::ManualAddressSetupDialog>},
        {QStringLiteral("manual_address_setup"), manualSetupAddressing},
        {QStringLiteral("standard_setup"), shown<setup::StandardSetupDialog>},
        {QStringLiteral("dmx_line_window"), lineWindowDuringManualSetup},
    };
}

}  // namespace docs
