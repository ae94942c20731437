#pragma once

// Windows builds only: the tools report a refused file operation by its error
// number (errno), as on Linux, so that one text names each cause.
namespace dmx {

// The errno value nearest to Windows' last error `error` (GetLastError()).
int errnoFromWindowsError(unsigned long error);

}  // namespace dmx
