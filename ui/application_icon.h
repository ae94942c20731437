#pragma once

#include <QIcon>

namespace ui {

// The application icon. One icon for the whole process: every window shares
// it, and each of its sizes is decoded from the program's resources the first
// time something draws it, then kept. Window icons are offered in the small
// sizes a title bar, a taskbar or a task switcher shows; a larger size is
// still drawn sharp when asked for by name (the about box).
QIcon applicationIcon();

// How many times the image of `pixels` pixels square has been decoded in this
// process: 0 or 1 for a size the icon has, always 0 for another.
int applicationIconDecodes(int pixels);

}  // namespace ui
