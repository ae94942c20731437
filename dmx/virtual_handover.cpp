// The command-line programs carry the real interface; each has a twin linked
// with the virtual one, and --virtual hands the whole command line over to it
// (each platform's side in a file of its own).
#include "dmx/virtual_handover.h"

#include <string_view>

namespace dmx {

bool asksForVirtual(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--") {
            return false;
        }
        if (argument == "--virtual" || argument.starts_with("--virtual=")) {
            return true;
        }
    }
    return false;
}

}  // namespace dmx
