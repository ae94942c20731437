#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dmx/universe.h"

namespace console {

// Channels 1 to 142, universe page 0: the only channels that chases record,
// play and fade. The interface gets them only as the output page of the tick.
inline constexpr std::size_t kChaseChannelCount = dmx::kPageSize;
using ChasePage = std::array<std::uint8_t, kChaseChannelCount>;
using ConstChaseChannels = std::span<const std::uint8_t, kChaseChannelCount>;

inline ConstChaseChannels chaseChannelsOf(const dmx::UniverseBuffer& universe) {
    return ConstChaseChannels(universe.data(), kChaseChannelCount);
}

inline void loadChaseChannels(dmx::UniverseBuffer& universe, const ChasePage& page) {
    std::copy(page.begin(), page.end(), universe.begin());
}

inline ChasePage chasePageOf(const dmx::UniverseBuffer& universe) {
    ChasePage page;
    std::copy_n(universe.begin(), kChaseChannelCount, page.begin());
    return page;
}

}  // namespace console
