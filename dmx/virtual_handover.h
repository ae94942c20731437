#pragma once

namespace dmx {

// True when the command line asks for the virtual interface: `--virtual` or
// `--virtual=N` before any `--`.
bool asksForVirtual(int argc, char** argv);

// Replaces this process with `program`, the one installed beside this one or
// else the one on the PATH, with the same arguments. Returns only when neither
// could be started, having said why on stderr under `caller`'s name.
void handOverTo(const char* program, const char* caller, char** argv);

}  // namespace dmx
