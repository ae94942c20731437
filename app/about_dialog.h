#pragma once

#include "ui/fixed_layout_dialog.h"

namespace app {

// The about box's line on the console tick's scheduling: what the tick got and
// why, the last time the console ran.
QString tickSchedulingText();

// The about box, reached from the main menu's window menu.
class AboutDialog : public ui::FixedLayoutDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace app
