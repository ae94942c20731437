#pragma once

#include <iterator>

namespace viewer {

// Control ids of the viewer dialog: its four figure boxes and each channel box.
inline constexpr int kMarkCodeBox = 1267;
inline constexpr int kStartCodeBox = 1268;
inline constexpr int kLengthBox = 1269;
inline constexpr int kIntervalBox = 1270;

namespace channel_box_ids {

inline constexpr int kChannelsPerRow = 32;
// The channel boxes are numbered row by row, but not in one run; screen
// readers and tests have always found them by these ids, so they stay.
inline constexpr int kRow1FirstId = 1005;
inline constexpr int kRow2FirstId = 1007;
inline constexpr int kRow2LastId = 1101;
inline constexpr int kIdStep = 3;
inline constexpr int kRow3HeadIds[] = {1100, 1103, 1104, 1105, 1106, 1107, 1109};
inline constexpr int kRow3HeadCount = static_cast<int>(std::size(kRow3HeadIds));
inline constexpr int kRow3TailFirstId = 1140;
inline constexpr int kRow4FirstId = 1197;

}  // namespace channel_box_ids

// The id of the box that shows `channel` (1 to 128).
constexpr int channelBoxId(int channel) {
    using namespace channel_box_ids;
    const int row = (channel - 1) / kChannelsPerRow;
    const int column = (channel - 1) % kChannelsPerRow;
    switch (row) {
        case 0:
            return kRow1FirstId + kIdStep * column;
        case 1:
            return column < kChannelsPerRow - 1 ? kRow2FirstId + kIdStep * column : kRow2LastId;
        case 2:
            return column < kRow3HeadCount ? kRow3HeadIds[column]
                                           : kRow3TailFirstId + (column - kRow3HeadCount);
        default:
            return kRow4FirstId + column;
    }
}

}  // namespace viewer
