// The whole program with several interfaces, and with one that is unplugged
// and plugged in again while only the main menu is open: which interface it
// holds, how the technician chooses another, and what each interface sees.
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_menu_dialog.h"
#include "app/menu_ids.h"
#include "dmx/interface_ids.h"
#include "sim/virtual_interface_watch.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/modal_driver.h"

namespace {

using namespace std::chrono_literals;
using testing_support::clickOk;
using testing_support::hex;
using testing_support::ModalDriver;

constexpr char kStandBy[] = "01 55 00 00 00 00 00 56";
constexpr char kReceiveSelectInfo[] = "01 AA FF FF 00 00 00 A9";

// Runs `work` on the main menu from its own event loop, then closes it.
ModalDriver::Step onTheMenu(std::function<void(app::MainMenuDialog&)> work) {
    return [work = std::move(work)](QWidget* window) {
        QTimer::singleShot(0, window, [work, window] {
            work(*static_cast<app::MainMenuDialog*>(window));
            testing_support::closeDialog(window);
        });
    };
}

// The window menu's interface entries, as it lists them when it opens.
std::vector<QAction*> interfaceEntries(app::MainMenuDialog& menu) {
    emit menu.systemMenu()->aboutToShow();
    std::vector<QAction*> entries;
    for (QAction* action : menu.systemMenu()->actions()) {
        if (action->objectName().startsWith(QStringLiteral("interface:"))) {
            entries.push_back(action);
        }
    }
    return entries;
}

bool sent(const sim::VirtualDmxInterface& device, const char* report) {
    for (const sim::Bytes& bytes : device.sentReports()) {
        if (hex(bytes) == report) {
            return true;
        }
    }
    return false;
}

class InterfaceChoiceTest : public testing_support::BusTest {
protected:
    // A KP-30 on USB port 1-N with serial 000N.
    std::shared_ptr<sim::VirtualDmxInterface> plugNumbered(int number) {
        sim::DeviceIdentity identity =
            sim::VirtualDmxInterface::interfaceIdentity(dmx::kKp30ProductId);
        identity.port = "1-" + std::to_string(number);
        identity.serial = L"000" + std::to_wstring(number);
        auto device = std::make_shared<sim::VirtualDmxInterface>(identity);
        bus().plug(device);
        return device;
    }
};

TEST_F(InterfaceChoiceTest, ThreeInterfacesOneChosenAtStartAndAnotherThroughTheWindowMenu) {
    const auto first = plugNumbered(1);
    const auto second = plugNumbered(2);
    const auto third = plugNumbered(3);
    sim::VirtualInterfaceWatch watch;

    std::vector<QString> listed;
    std::vector<bool> checked;
    ModalDriver driver;
    driver.then(clickOk);  // "find device "KP-30""
    driver.then(onTheMenu([&](app::MainMenuDialog& menu) {
        for (QAction* entry : interfaceEntries(menu)) {
            listed.push_back(entry->text());
            checked.push_back(entry->isChecked());
        }
        EXPECT_EQ(second->openHandles(), 1);
        EXPECT_EQ(first->openHandles() + third->openHandles(), 0);
        const std::vector<QAction*> entries = interfaceEntries(menu);
        ASSERT_EQ(entries.size(), 3U);
        entries[2]->trigger();
        EXPECT_EQ(second->openHandles(), 0);
        EXPECT_EQ(third->openHandles(), 1);
        EXPECT_TRUE(interfaceEntries(menu)[2]->isChecked());
        // The tools the menu opens from now on work on the third.
        menu.openTool(app::kDmxViewer);
    }));
    driver.then(testing_support::closeDialog);  // the viewer
    app::Application program;
    program.setInterfaceWatch(&watch);
    program.setDevicePath(bus().pathOf(second));
    program.run();

    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(driver.unexpected(), 0U);
    EXPECT_EQ(listed,
              (std::vector<QString>{"USB-DMX512 Interface KP-30, USB port 1-1, serial 0001",
                                    "USB-DMX512 Interface KP-30, USB port 1-2, serial 0002",
                                    "USB-DMX512 Interface KP-30, USB port 1-3, serial 0003"}));
    EXPECT_EQ(checked, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(first->reports().empty());
    ASSERT_FALSE(second->sentReports().empty());
    EXPECT_EQ(hex(second->sentReports().back()), kStandBy);
    EXPECT_FALSE(sent(*second, kReceiveSelectInfo));
    EXPECT_TRUE(sent(*third, kReceiveSelectInfo));
    EXPECT_EQ(third->openHandles(), 0);
}

TEST_F(InterfaceChoiceTest, WithOneInterfaceTheWindowMenuListsNone) {
    plugNumbered(1);
    sim::VirtualInterfaceWatch watch;
    std::size_t entries = 1;
    ModalDriver driver;
    driver.then(clickOk);
    driver.then(
        onTheMenu([&](app::MainMenuDialog& menu) { entries = interfaceEntries(menu).size(); }));
    app::Application program;
    program.setInterfaceWatch(&watch);
    program.run();
    EXPECT_EQ(entries, 0U);
}

// Unplugged with only the menu open, the menu's title says so; plugged in
// again, the program holds it again on its new path, and a tool opened then
// works on it.
TEST_F(InterfaceChoiceTest, TheMainMenuHoldsTheInterfaceAgainWhenItIsPluggedInAgain) {
    const auto device = plugNumbered(1);
    sim::VirtualInterfaceWatch watch;
    const std::string firstPath = bus().pathOf(device);
    ModalDriver driver;
    driver.then(clickOk);
    driver.then(onTheMenu([&](app::MainMenuDialog& menu) {
        bus().unplug(device);
        ASSERT_TRUE(testing_support::processEventsUntil([&] {
            return menu.windowTitle() == "Ostrum V1.0 - interface unplugged, waiting for it";
        }));
        bus().replug(device);
        ASSERT_TRUE(testing_support::processEventsUntil(
            [&] { return menu.windowTitle() == "Ostrum V1.0"; }));
        EXPECT_NE(bus().pathOf(device), firstPath);
        EXPECT_EQ(device->openHandles(), 1);
        device->clearRecords();
        menu.openTool(app::kDmxViewer);
        EXPECT_TRUE(sent(*device, kReceiveSelectInfo));
    }));
    driver.then(testing_support::closeDialog);  // the viewer
    app::Application program;
    program.setInterfaceWatch(&watch);
    program.run();
    EXPECT_EQ(driver.unexpected(), 0U);
    EXPECT_EQ(device->openHandles(), 0);
}

TEST_F(InterfaceChoiceTest, ADevicePathWithNoInterfaceEndsTheProgramWithStatus1) {
    const auto pluggedIn = plugNumbered(1);
    sim::VirtualInterfaceWatch watch;
    ModalDriver driver;
    driver.then(clickOk);  // "Cound not find USB to DMX device"
    app::Application program;
    program.setInterfaceWatch(&watch);
    program.setDevicePath("/dev/no-such-hidraw");
    program.run();
    EXPECT_EQ(program.exitCode(), 1);
    ASSERT_EQ(driver.seen().size(), 1U);
    EXPECT_EQ(driver.seen()[0].text.toStdString(),
              "Cound not find USB to DMX device\nNothing opens at /dev/no-such-hidraw; an "
              "interface is plugged in at " +
                  bus().pathOf(pluggedIn) + ".");
}

}  // namespace
