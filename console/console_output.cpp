#include "console/console_output.h"

#include "dmx/universe.h"

namespace console {

namespace {
// The console's start code and second mode byte never change.
constexpr std::uint8_t kConsoleSecondModeByte = 0;
}  // namespace

void selectConsoleOutput(ParlecInterface* interface) {
    dmx::selectTransmitMode(interface, dmx::kNullStartCode, kConsoleSecondModeByte,
                            dmx::kUniverseFrameLength);
}

}  // namespace console
