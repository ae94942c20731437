#pragma once

namespace ostrum {

// The program's whole run on whatever hidapi it was linked with.
int runOstrum(int argc, char** argv);

}  // namespace ostrum
