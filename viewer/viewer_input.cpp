/*
 * Switches the interface to receiving with one set-mode call, which takes the info selector split
 * into its low byte and the part above it.
 */
#include "viewer/viewer_input.h"

#include "parlec/parlec.h"

namespace viewer {

namespace {
constexpr int kSelectorLowByte = PARLEC_INFO_SELECTOR & 0xFF;
constexpr int kSelectorHighByte = PARLEC_INFO_SELECTOR >> 8;
constexpr int kUnusedWord = 0;
}  // namespace

void selectViewerInput(ParlecInterface* interface) {
    ParlecInterfaceSetMode(interface, PARLEC_CMD_RECEIVE_SELECT, kSelectorLowByte,
                           kSelectorHighByte, kUnusedWord);
}

}  // namespace viewer
