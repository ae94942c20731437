#include "viewer/viewer_session.h"

#include "parlec/parlec.h"
#include "viewer/viewer_input.h"

namespace viewer {

ViewerSession::ViewerSession() {
    selectViewerInput();
}

ViewerSession::~ViewerSession() {
    ParlecStandBy();
}

}  // namespace viewer
