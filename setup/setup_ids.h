/*
 * Numbers the controls of the setup chooser and the three setup dialogs, one namespace for each
 * window. The numbers are unique only within a namespace: 1000 is a different button in each, and
 * 1005 to 1008 are reused too, so an ID has meaning only together with its window.
 */
#pragma once

namespace setup {

namespace chooser_ids {

// The setup chooser's buttons.
inline constexpr int kAutoSetup = 1000;
inline constexpr int kManualSetup = 1001;
inline constexpr int kStandardSetup = 1002;

}  // namespace chooser_ids

namespace auto_ids {

// The automatic address setup's controls.
inline constexpr int kSetup = 1000;
inline constexpr int kFirstAddress = 1005;
inline constexpr int kFirstAddressBar = 1100;
inline constexpr int kProgress = 1272;
// The manual setup has its kWait at 1012, so the two can't stand in for each other.
inline constexpr int kWait = 1273;
inline constexpr int kFirstAddressLabel = 1274;

}  // namespace auto_ids

namespace manual_ids {

// The manual address setup's controls.
inline constexpr int kSetup = 1000;
inline constexpr int kAddress = 1005;
inline constexpr int kAddressLabel = 1006;
inline constexpr int kFixture = 1008;
inline constexpr int kFixtureLabel = 1009;
inline constexpr int kWait = 1012;
inline constexpr int kAddressBar = 1100;
inline constexpr int kFixtureBar = 1271;
inline constexpr int kProgress = 1272;

}  // namespace manual_ids

namespace standard_ids {

// The standard setup's controls.
inline constexpr int kSave = 1000;
// Slider and colour IDs have no fixed distance: red is 1004 and 1008, green 1010 and 1011.
inline constexpr int kRedSlider = 1004;
inline constexpr int kAddress = 1005;
inline constexpr int kChannelMode = 1006;
inline constexpr int kMasterSlaveMode = 1007;
inline constexpr int kRed = 1008;
inline constexpr int kGreenSlider = 1010;
inline constexpr int kGreen = 1011;
inline constexpr int kBlueSlider = 1013;
inline constexpr int kBlue = 1014;
inline constexpr int kSoundMode = 1276;
inline constexpr int kPanInverse = 1277;
inline constexpr int kTiltInverse = 1278;
inline constexpr int kDisplayInverse = 1279;
inline constexpr int kLampOnWithPower = 1280;
inline constexpr int kAddressBar = 1100;

}  // namespace standard_ids

}  // namespace setup
