#pragma once

namespace app {

// Command ids of the main menu.
inline constexpr int IDC_DMX_CONSOLE = 1000;
inline constexpr int IDC_DMX_VIEWER = 1001;
inline constexpr int IDC_FIXTURE_SETUP = 1002;
inline constexpr int IDC_FIRMWARE_UPGRADE = 1003;

// The about entry of the main menu's window menu, and its text (string 101).
inline constexpr int IDM_ABOUTBOX = 0x0010;
inline constexpr char IDS_ABOUTBOX[] = "About Ostrum(&A)...";

// The about box's "Ok" button.
inline constexpr int IDOK = 1;

}  // namespace app
