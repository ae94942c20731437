// The Windows interface watch, given the device-interface notifications
// Windows sends to its window when a HID device comes or goes, over the fake
// hid.dll's bus.
// clang-format off
#include <windows.h>
#include <dbt.h>
extern "C" {
#include <hidsdi.h>
}
// clang-format on

#include <cstring>
#include <vector>

#include "hotplug/windows_interface_watch.h"
#include "tests/windows/windows_bus_fixture.h"

namespace {

using windows_testing::FakeBusTest;

// A notification as Windows lays it out: the header and the class, then the
// device's path.
std::vector<std::uint8_t> notification(const GUID& classGuid, const std::wstring& path) {
    // The structure already has room for one character of the name, which serves for the
    // terminator, so only path.size() more are added. A path of 10 characters gives 32 + 20 = 52
    // bytes; the name starts at byte 28 and takes 22, ending at 50.
    std::vector<std::uint8_t> bytes(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) +
                                    path.size() * sizeof(wchar_t));
    auto* message = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
    message->dbcc_size = static_cast<DWORD>(bytes.size());
    message->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    message->dbcc_classguid = classGuid;
    std::memcpy(message->dbcc_name, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    return bytes;
}

GUID hidClass() {
    GUID guid{};
    HidD_GetHidGuid(&guid);
    return guid;
}

// Turns each byte into one wide character, which is right for ASCII paths only. The tests send the
// path in capitals and still expect the event to carry it as present() spells it.
std::wstring upperCase(const std::string& text) {
    std::wstring wide(text.begin(), text.end());
    CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return wide;
}

class WindowsWatchTest : public FakeBusTest {
protected:
    // SendMessageW returns only once the window has handled the message, so the local buffer lives
    // long enough and a test can look for events right after this call.
    void deliver(WPARAM kind, const GUID& classGuid, const std::string& path) {
        std::vector<std::uint8_t> message = notification(classGuid, upperCase(path));
        SendMessageW(static_cast<HWND>(watch_->window()), WM_DEVICECHANGE, kind,
                     reinterpret_cast<LPARAM>(message.data()));
    }

    // A timeout of 0 asks for the event object's state now and never waits.
    bool eventsSignalled() const {
        return WaitForSingleObject(static_cast<HANDLE>(watch_->eventHandle()), 0) == WAIT_OBJECT_0;
    }

    // Called by each test itself, since it matters whether the watch starts before or after an
    // interface is plugged.
    void makeWatch() { watch_ = std::make_unique<hotplug::WindowsInterfaceWatch>(); }

    std::unique_ptr<hotplug::WindowsInterfaceWatch> watch_;
};

TEST_F(WindowsWatchTest, AnArrivalAndARemovalBecomeEventsWithTheInterfacesIdentity) {
    makeWatch();
    ASSERT_NE(watch_->window(), nullptr);
    EXPECT_EQ(watch_->fileDescriptor(), -1);
    const dmx::InterfaceWatch& asTheToolsSeeIt = *watch_;
    EXPECT_EQ(asTheToolsSeeIt.eventHandle(), watch_->eventHandle());
    EXPECT_TRUE(watch_->present().empty());

    auto device = plugInterface(sim::kKp30ProductId);
    // No notification has been delivered yet: present() finds the interface by itself, and only
    // deliver() brings the event.
    ASSERT_EQ(watch_->present().size(), 1U);
    const std::string path = watch_->present()[0].path;
    deliver(DBT_DEVICEARRIVAL, hidClass(), path);
    EXPECT_TRUE(eventsSignalled());
    const auto arrived = watch_->takeEvents();
    // Taking the events empties the queue and resets the event object; were it left set, an event
    // loop waiting on it would keep waking for nothing.
    EXPECT_FALSE(eventsSignalled());
    ASSERT_EQ(arrived.size(), 1U);
    EXPECT_EQ(arrived[0].kind, dmx::InterfaceEventKind::Arrived);
    EXPECT_EQ(arrived[0].identity.path, path);
    EXPECT_EQ(arrived[0].identity.productId, sim::kKp30ProductId);
    EXPECT_EQ(arrived[0].identity.manufacturer, "Vantrel");
    EXPECT_EQ(arrived[0].identity.product, "USB-DMX512 Interface");

    bus().unplug(device);
    // The device is already off the bus when this arrives, so its path can no longer be looked up
    // among the present ones.
    deliver(DBT_DEVICEREMOVECOMPLETE, hidClass(), path);
    const auto removed = watch_->takeEvents();
    ASSERT_EQ(removed.size(), 1U);
    EXPECT_EQ(removed[0].kind, dmx::InterfaceEventKind::Removed);
    EXPECT_EQ(removed[0].identity.path, path);
}

// The interface is plugged before the watch is made. The two events expected at the end therefore
// also show that an interface present from the start brings no arrival of its own.
TEST_F(WindowsWatchTest, ThePlugIsTheSameInterfaceAgainUnderANewPath) {
    auto device = plugInterface(sim::kKp30ProductId);
    makeWatch();
    const dmx::InterfaceIdentity before = watch_->present().at(0);
    bus().unplug(device);
    deliver(DBT_DEVICEREMOVECOMPLETE, hidClass(), before.path);
    bus().replug(device);
    const dmx::InterfaceIdentity after = watch_->present().at(0);
    deliver(DBT_DEVICEARRIVAL, hidClass(), after.path);

    const auto events = watch_->takeEvents();
    // Both events wait until one takeEvents call, and they come in the order the notifications
    // were sent.
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].kind, dmx::InterfaceEventKind::Removed);
    EXPECT_EQ(events[1].kind, dmx::InterfaceEventKind::Arrived);
    EXPECT_NE(events[1].identity.path, before.path);
    // sameInterfaceAs has to hold although the paths differ, so the path cannot be part of what it
    // compares.
    EXPECT_TRUE(events[1].identity.sameInterfaceAs(before));
}

TEST_F(WindowsWatchTest, OtherDevicesAndOtherClassesBringNoEvent) {
    makeWatch();
    sim::DeviceIdentity mouse{0x046D, 0xC077, L"Logitech", L"USB Optical Mouse"};
    bus().plug(std::make_shared<sim::VirtualHidDevice>(mouse));
    // The class is right here, so it is the device itself, with ids 046d and c077, that must keep
    // the event away.
    deliver(DBT_DEVICEARRIVAL, hidClass(), "\\\\?\\hid#vid_046d&pid_c077#mouse");
    EXPECT_FALSE(eventsSignalled());
    EXPECT_TRUE(watch_->takeEvents().empty());

    // An interface's arrival told for another class is not the watch's word.
    plugInterface(sim::kKp30ProductId);
    const GUID otherClass = {
        0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
    // The path is that of an interface really present, so nothing but the class can keep this one
    // out.
    deliver(DBT_DEVICEARRIVAL, otherClass, watch_->present().at(0).path);
    EXPECT_FALSE(eventsSignalled());
    EXPECT_TRUE(watch_->takeEvents().empty());
}

}  // namespace
