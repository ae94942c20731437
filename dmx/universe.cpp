#include "dmx/universe.h"

#include "parlec/parlec.h"

namespace dmx {

static_assert(kPageSize == PARLEC_PAGE_SIZE);

void sendUniversePages(const UniverseBuffer& buffer) {
    for (std::size_t page = 0; page < kPageCount; ++page) {
        ParlecTransmitSetPageValue(static_cast<std::int32_t>(page),
                                   buffer.data() + page * kPageSize);
    }
}

void selectTransmitMode(std::uint8_t startCode, std::uint8_t secondModeByte,
                        std::uint16_t length) {
    ParlecSetMode(PARLEC_CMD_TRANSMIT_MODE, startCode, secondModeByte, length);
}

}  // namespace dmx
