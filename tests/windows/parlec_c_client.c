/* A program of a library user's: C, built against parlec.h and the import
 * library alone. Lists and opens a KP-30, puts it in transmit mode, lights channel 1, asks the
 * interface for its info reply and closes. Exit status 0 when every call did as parlec.h says. */
#include <stdio.h>

#include "parlec/parlec.h"

enum { kVendor = 0x8888, kKp30 = 0x0102, kSlots = 512, kFull = 255, kRoom = 2 };

int main(void) {
    ParlecInterfaceInfo infos[kRoom];
    const int32_t found = ParlecListInterfaces(kVendor, kKp30, infos, kRoom);
    if (found != 1) {
        fprintf(stderr, "listed %d interfaces\n", (int)found);
        return 1;
    }
    printf("%s|%s|%04x\n", infos[0].manufacturer, infos[0].product, (unsigned)infos[0].productId);
    if (ParlecOpen(kVendor, kKp30) != PARLEC_OPEN_OK) {
        fprintf(stderr, "ParlecOpen failed\n");
        return 2;
    }
    if (ParlecSetMode(PARLEC_CMD_TRANSMIT_MODE, 0, 0, kSlots) != PARLEC_TRANSFER_DONE ||
        ParlecTransmitStartWithChannelValue(0, kFull) != PARLEC_TRANSFER_DONE) {
        fprintf(stderr, "the channel was not sent\n");
        return 3;
    }
    uint8_t reply[PARLEC_INFO_REPLY_SIZE] = {0};
    if (ParlecReceiveGetInfo(reply) != PARLEC_TRANSFER_DONE) {
        fprintf(stderr, "no info reply\n");
        return 4;
    }
    ParlecClose();
    if (ParlecStandBy() != PARLEC_TRANSFER_FAILED) {
        fprintf(stderr, "a transfer after ParlecClose went through\n");
        return 5;
    }
    return 0;
}
