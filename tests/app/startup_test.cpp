// Start-up: which interface is opened, what the technician is told, and that
// the interface is closed when the main menu closes.
#include <hidapi.h>

#include <QDialog>
#include <array>

#include "app/application.h"
#include "dmx/interface_ids.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/fake_hidraw.h"
#include "tests/support/modal_driver.h"

namespace {

using testing_support::BusTest;
using testing_support::clickOk;
using testing_support::closeDialog;
using testing_support::FakeHidraw;
using testing_support::hex;
using testing_support::ModalDriver;

// Runs the whole application against virtual interfaces and answers its windows with queued
// ModalDriver steps, then checks the windows, the exit code and what each device recorded. Steps
// are used in the order in which windows appear, so a start-up message's click has to be queued
// before the main menu's step. The hidraw nodes matter only for explaining why nothing was found.
constexpr uint16_t kKp30 = dmx::kKp30ProductId;
constexpr uint16_t kClassic = dmx::kClassicProductId;
const char* const kStandBy = "01 55 00 00 00 00 00 56";

// With stringsReadable false the device keeps its product id but its manufacturer string cannot be
// read, so the search passes over it.
struct Plugged {
    uint16_t productId;
    bool stringsReadable;
};

// The devices are plugged in in list order, so usedDevice indexes this list and the virtual
// devices made from it alike.
struct StartupCase {
    const char* name;
    std::vector<Plugged> devices;
    const char* message;  // nullptr: no message box
    int usedDevice;       // index into devices, -1: none
};

class StartupTest : public BusTest {};

TEST_F(StartupTest, OpensTheRightInterfaceAndSaysWhatItFound) {
    const StartupCase cases[] = {
        {"only 0x0101", {{kClassic, true}}, nullptr, 0},
        {"only 0x0102", {{kKp30, true}}, "find device \"KP-30\"", 0},
        {"both, 0x0101 listed first",
         {{kClassic, true}, {kKp30, true}},
         "find device \"KP-30\"",
         1},
        {"both, 0x0102 listed first",
         {{kKp30, true}, {kClassic, true}},
         "find device \"KP-30\"",
         0},
        {"0x0102 with unreadable strings, and 0x0101",
         {{kKp30, false}, {kClassic, true}},
         nullptr,
         1},
        {"none", {}, "Cound not find USB to DMX device", -1},
        {"only 0x0102 with unreadable strings",
         {{kKp30, false}},
         "Cound not find USB to DMX device",
         -1},
    };
    for (const StartupCase& c : cases) {
        SCOPED_TRACE(c.name);
        interface_.close();
        bus().reset();
        std::vector<std::shared_ptr<sim::VirtualDmxInterface>> devices;
        for (const Plugged& plugged : c.devices) {
            devices.push_back(plugInterface(plugged.productId));
            devices.back()->setManufacturerUnreadable(!plugged.stringsReadable);
        }

        ModalDriver driver;
        if (c.message != nullptr) {
            driver.then(clickOk);
        }
        bool menuShown = false;
        if (c.usedDevice >= 0) {
            driver.then([&](QWidget* menu) {
                menuShown = true;
                // While the menu runs, the interface is open and in stand-by.
                EXPECT_EQ(devices[c.usedDevice]->openHandles(), 1);
                EXPECT_EQ(testing_support::hexEach(devices[c.usedDevice]->sentReports()),
                          std::vector<std::string>{kStandBy});
                closeDialog(menu);
            });
        }

        const FakeHidraw noHidrawNodes;
        app::Application app;
        app.setHidrawLocations(noHidrawNodes.locations());
        EXPECT_FALSE(app.run());

        EXPECT_EQ(driver.unexpected(), 0U);
        if (c.message != nullptr) {
            ASSERT_GE(driver.seen().size(), 1U);
            EXPECT_EQ(driver.seen()[0].className, "QMessageBox");
            EXPECT_EQ(driver.seen()[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(driver.seen()[0].title, "Ostrum");
        }
        EXPECT_EQ(menuShown, c.usedDevice >= 0);
        EXPECT_EQ(driver.seen().size(), (c.message != nullptr ? 1U : 0U) + (menuShown ? 1U : 0U));
        EXPECT_EQ(app.exitCode(), c.usedDevice >= 0 ? 0 : 1);

        for (std::size_t i = 0; i < devices.size(); ++i) {
            EXPECT_EQ(devices[i]->openHandles(), 0) << i;
            const auto sent = devices[i]->sentReports();
            if (static_cast<int>(i) == c.usedDevice) {
                // Stand-by once held, and from ParlecClose when the menu
                // closed, then the device closed.
                EXPECT_EQ(testing_support::hexEach(sent),
                          (std::vector<std::string>{kStandBy, kStandBy}));
            } else {
                EXPECT_TRUE(sent.empty()) << i;
            }
        }
    }
}

// A flasher killed in the middle of an upgrade leaves the interface in the
// upgrade's transmit mode with its last frame loaded, and closes nothing in
// order. The program puts it into stand-by as soon as it holds it, so the
// fixtures never see that frame again while the menu waits.
TEST_F(StartupTest, AnInterfaceLeftInTheMiddleOfAnUpgradeIsPutIntoStandByAtOnce) {
    const auto device = plugInterface(kKp30);
    hid_device* killed = hid_open_path(bus().pathOf(device).c_str());
    ASSERT_NE(killed, nullptr);
    const std::array<std::uint8_t, 8> upgradeMode{0x01, 0xA5, 0xF9, 0x06, 0x2F, 0x02, 0x00, 0xD6};
    ASSERT_NE(hid_send_feature_report(killed, upgradeMode.data(), upgradeMode.size()), -1);
    hid_close(killed);  // as the system closes what a killed process held
    ASSERT_EQ(device->mode(), sim::VirtualDmxInterface::Mode::Transmit);
    device->clearRecords();

    ModalDriver driver;
    driver.then(clickOk);  // find device "KP-30"
    driver.then([&](QWidget* menu) {
        EXPECT_EQ(device->mode(), sim::VirtualDmxInterface::Mode::StandBy);
        EXPECT_EQ(testing_support::hexEach(device->sentReports()),
                  std::vector<std::string>{kStandBy});
        closeDialog(menu);
    });
    const FakeHidraw noHidrawNodes;
    app::Application app;
    app.setHidrawLocations(noHidrawNodes.locations());
    EXPECT_FALSE(app.run());
    EXPECT_EQ(driver.seen().size(), 2U);
}

// nodeOpenable counts only when nodeListed is true. addedLine is the end of the box's second line,
// and onStandardError a part of the standard error text.
struct MissingCase {
    const char* name;
    bool nodeListed;
    bool nodeOpenable;
    const char* addedLine;  // nullptr: the message keeps its text alone
    const char* onStandardError;
};

// No virtual interface is plugged in, so each search fails and only the fake node decides the
// reason given. Just the node that may not be opened adds a line to the box; the other two causes
// go to standard error alone.
TEST_F(StartupTest, WithoutAnInterfaceStandardErrorSaysWhyAndAnUnopenableNodeIsExplained) {
    const MissingCase cases[] = {
        {"nothing plugged in", false, false, nullptr, "is plugged in."},
        {"plugged in but not accessible", true, false,
         "but this user may not open it: install the udev rule 70-ostrum.rules (see the "
         "README), then unplug the interface and plug it in again.",
         "but this user may not open it"},
        {"plugged in and accessible, but not identified", true, true, nullptr,
         "did not identify itself with the expected USB strings"},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHidraw hidraw;
        if (c.nodeListed) {
            // The id is bus, vendor and product in hex: 0003 is USB, and 0102 is the KP-30's
            // product id.
            hidraw.addNode("hidraw3", "0003:00008888:00000102", c.nodeOpenable);
        }
        ModalDriver driver;
        driver.then(clickOk);
        app::Application app;
        app.setHidrawLocations(hidraw.locations());
        // The capture surrounds run() alone and ends before the first ASSERT, since an early
        // return with it still active would break the next capture.
        testing::internal::CaptureStderr();
        app.run();
        const std::string standardError = testing::internal::GetCapturedStderr();

        ASSERT_EQ(driver.seen().size(), 1U);
        const QStringList lines = driver.seen()[0].text.split('\n');
        EXPECT_EQ(lines[0], "Cound not find USB to DMX device");
        if (c.addedLine == nullptr) {
            EXPECT_EQ(lines.size(), 1);
        } else {
            ASSERT_EQ(lines.size(), 2);
            // The line starts with text that holds the node's path, which depends on where the
            // fake directory lies. So its end is compared with the table and the path is looked
            // for separately.
            EXPECT_TRUE(lines[1].endsWith(QString::fromLatin1(c.addedLine)))
                << lines[1].toStdString();
            EXPECT_TRUE(lines[1].contains(
                QString::fromStdString((hidraw.locations().devices / "hidraw3").string())));
        }
        EXPECT_NE(standardError.find("Cound not find USB to DMX device"), std::string::npos);
        EXPECT_NE(standardError.find(c.onStandardError), std::string::npos) << standardError;
        EXPECT_EQ(app.exitCode(), 1);
    }
}

TEST_F(StartupTest, TheKp30IsLookedForFirstAndTheClassicOneOnlyWhenItIsMissing) {
    auto classic = plugInterface(kClassic);
    ModalDriver driver;
    driver.then(closeDialog);
    app::Application app;
    app.run();
    // The search for KP-30s opens and rejects the classic interface (wrong
    // product id); the search for the older product lists it, and then it is
    // taken at its path and held until the program ends.
    using sim::BusEventKind;
    std::vector<BusEventKind> kinds;
    for (const sim::BusEvent& event : bus().events()) {
        kinds.push_back(event.kind);
    }
    EXPECT_EQ(kinds, (std::vector<BusEventKind>{BusEventKind::Opened, BusEventKind::Closed,
                                                BusEventKind::Opened, BusEventKind::Closed,
                                                BusEventKind::Opened, BusEventKind::Closed}));
}

}  // namespace
