#include "setup/setup_session.h"

#include "setup/setup_frames.h"

namespace setup {

SetupSession::SetupSession(Opening opening) {
    if (opening == Opening::BlankFrame) {
        // Nothing uses the buffer once it is in the interface.
        dmx::UniverseBuffer universe{};
        prepareBlankSetupFrame(universe);
    }
}

SetupSession::~SetupSession() {
    endSetupOutput();
}

}  // namespace setup
