#include <windows.h>

#include <cstdio>

#include "app/starting_console.h"

namespace app {

// Streams the program was given (a pipe, a file, Wine's terminal) are kept;
// only where there are none does it take its starting console's.
void useStartingConsole() {
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    if (errors != nullptr && errors != INVALID_HANDLE_VALUE &&
        GetFileType(errors) != FILE_TYPE_UNKNOWN) {
        return;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::FILE* reopened = std::freopen("CONOUT$", "w", stdout);
        reopened = std::freopen("CONOUT$", "w", stderr);
        static_cast<void>(reopened);
    }
}

}  // namespace app
