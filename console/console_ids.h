#pragma once

namespace console {

// Control ids of the console dialog.
inline constexpr int kStandAlone = 1000;
inline constexpr int kClean = 1001;
inline constexpr int kDelete = 1002;
inline constexpr int kCopy = 1003;
inline constexpr int kFaderBank = 1100;
inline constexpr int kAdd = 1101;
inline constexpr int kRun = 1102;
inline constexpr int kPaste = 1103;
inline constexpr int kFadeTime = 1104;
inline constexpr int kSpeed = 1105;
inline constexpr int kOpen = 1106;
inline constexpr int kInsert = 1107;
inline constexpr int kSave = 1108;
inline constexpr int kAll = 1261;
inline constexpr int kStepSelector = 1266;
inline constexpr int kTotalSteps = 1277;
inline constexpr int kStepNumber = 1278;
inline constexpr int kSpeedText = 1279;
inline constexpr int kFadeTimeText = 1280;

// The fader bank: column k (0 to 31) has its fader, value box and channel label
// in one run of three ids from 1004.
inline constexpr int kFirstFader = 1004;
inline constexpr int kIdsPerFaderColumn = 3;
constexpr int faderId(int column) {
    return kFirstFader + kIdsPerFaderColumn * column;
}
constexpr int valueBoxId(int column) {
    return faderId(column) + 1;
}
constexpr int channelLabelId(int column) {
    return faderId(column) + 2;
}

}  // namespace console
