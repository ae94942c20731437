#pragma once

#include <QWidget>

namespace ui {

// Keeps a fixed-size dialog within the screen it opens on. Where its layout
// fits, nothing changes. Where it does not (a high scale factor, a small
// screen), its controls move, unchanged, into a scroll area as large as the
// screen allows, so that every control can still be reached, by the scroll
// bars or by moving the focus to it.
void fitIntoScreen(QWidget& dialog);

}  // namespace ui
