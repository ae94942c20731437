#pragma once

struct ParlecInterface;

namespace console {

// The console's transmit mode: frames of the 512 channels with the null start
// code. Selected before the console opens and again when Stand Alone switches
// back to DMX output.
void selectConsoleOutput(ParlecInterface* interface);

}  // namespace console
