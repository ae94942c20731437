/*
 * Hands a universe and the transmit mode to the library, and reduces each reply to whether it was
 * PARLEC_TRANSFER_DONE.
 */
#include "dmx/universe.h"

#include "parlec/parlec.h"

namespace dmx {

// The page offsets below step by kPageSize, so it must equal the library's own page size.
static_assert(kPageSize == PARLEC_PAGE_SIZE);

bool sendUniversePages(ParlecInterface* interface, const UniverseBuffer& buffer) {
    bool allTaken = true;
    for (std::size_t page = 0; page < kPageCount; ++page) {
        // &= does not short-circuit: after a refused page the later ones are still sent. Page 3
        // starts at byte 426.
        allTaken &= ParlecInterfaceTransmitSetPageValue(interface, static_cast<std::int32_t>(page),
                                                        buffer.data() + page * kPageSize) ==
                    PARLEC_TRANSFER_DONE;
    }
    return allTaken;
}

bool selectTransmitMode(ParlecInterface* interface, std::uint8_t startCode,
                        std::uint8_t secondModeByte, std::uint16_t length) {
    return ParlecInterfaceSetMode(interface, PARLEC_CMD_TRANSMIT_MODE, startCode, secondModeByte,
                                  length) == PARLEC_TRANSFER_DONE;
}

}  // namespace dmx
