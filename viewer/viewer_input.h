#pragma once

namespace viewer {

// Puts the interface into receive mode with the info reply selected, before
// the viewer opens.
void selectViewerInput();

}  // namespace viewer
