// The access diagnosis on Windows over the fake hid.dll's bus: an interface
// another program holds is found and told as in use.
// clang-format off
#include <windows.h>
// clang-format on
// objbase.h makes "interface" a keyword; the project's headers use it as a name.
#undef interface

#include "dmx/interface_access.h"

#include <string>
#include <vector>

#include "hotplug/windows_interface_watch.h"
#include "tests/windows/windows_bus_fixture.h"

namespace {

class WindowsAccessTest : public windows_testing::FakeBusTest {};

std::wstring wide(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

TEST_F(WindowsAccessTest, AnInterfaceAnotherProgramHoldsIsFoundAndToldAsInUse) {
    plugInterface(sim::kKp30ProductId);
    sim::DeviceIdentity mouse{0x046D, 0xC077, L"Logitech", L"USB Optical Mouse"};
    bus().plug(std::make_shared<sim::VirtualHidDevice>(mouse));
    const hotplug::WindowsInterfaceWatch watch;
    ASSERT_EQ(watch.present().size(), 1U);
    const std::string path = watch.present()[0].path;

    std::vector<dmx::InterfaceNode> nodes = dmx::findInterfaceNodes();
    ASSERT_EQ(nodes.size(), 1U);  // the interface, not the mouse
    EXPECT_TRUE(nodes[0].accessible);

    // Another program's open that shares nothing.
    HANDLE held = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    nodes = dmx::findInterfaceNodes();
    CloseHandle(held);
    ASSERT_EQ(nodes.size(), 1U);
    EXPECT_FALSE(nodes[0].accessible);
    EXPECT_TRUE(dmx::someNodeInaccessible(nodes));
    const std::string told = dmx::explainMissingInterface(nodes);
    EXPECT_NE(told.find("(" + path + ") but another program is using it"), std::string::npos)
        << told;
    EXPECT_EQ(dmx::explainMissingChosenInterface(path, {path}, nodes), told);
}

}  // namespace
