#pragma once

namespace app {

// Command ids of the main menu: its two buttons and the tools of its window menu.
inline constexpr int kDmxConsole = 1000;
inline constexpr int kDmxViewer = 1001;
inline constexpr int kFixtureSetup = 1002;
inline constexpr int kFirmwareUpgrade = 1003;

// The about entry of the main menu's window menu, and its text.
inline constexpr int kAboutCommand = 0x0010;
inline constexpr char kAboutText[] = "About Ostrum(&A)...";

// The about box's "Ok" button.
inline constexpr int kOkButton = 1;

}  // namespace app
