#pragma once

struct ParlecInterface;

namespace viewer {

// Puts the interface into receive mode with the info reply selected, before
// the viewer opens.
void selectViewerInput(ParlecInterface* interface);

}  // namespace viewer
