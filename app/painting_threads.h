#pragma once

namespace app {

// Qt paints a large area with helper threads from its global pool and waits
// for them; a helper that cannot be made never comes, and the window would
// wait for it for good. So the helpers are made once, before any window,
// with small stacks, and kept for the whole run: no paint ever needs a new
// thread. Returns false, after saying why on standard error, when the system
// refuses them; the program then ends instead of hanging at its first paint.
// Once they are running, later calls do nothing.
bool startPaintingThreads();

}  // namespace app
