#pragma once

namespace firmware {

// Control ids of the firmware upgrade dialog.
inline constexpr int kOpen = 1000;
inline constexpr int kUpgrade = 1001;
inline constexpr int kSpeedSlider = 1004;
inline constexpr int kFilePath = 1005;
inline constexpr int kProgress = 1272;
inline constexpr int kSpeedValue = 1273;

}  // namespace firmware
