#pragma once

#include <QWidget>
#include <map>
#include <span>

#include "ui/fixed_layout_dialog.h"

namespace ui {

// A dialog's controls as data: one row per control, in creation order, which
// is also the tab order. The builder below makes them with the builders of
// ui/controls.h, so ids, places and accessible names follow the same rules.
enum class ControlKind {
    Button,
    Label,              // a static text; without an id it is placed but not named
    ValueLabel,         // a label that shows a value; `name` is the caption beside it
    Edit,               // the user types anything
    DigitsEdit,         // the user types digits only
    ValueEdit,          // shows a value
    CheckedDigitsEdit,  // digits, and the dialog acts when it loses the focus
    HorizontalSlider,
    VerticalSlider,
    HorizontalScrollBar,
    VerticalScrollBar,
    ProgressBar,
    CheckBox,  // `name` names a check box whose caption does not show
    GroupBox,
};

inline constexpr int kNoId = -1;
inline constexpr Qt::Alignment kLeftAligned = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment kRightAligned = Qt::AlignRight | Qt::AlignVCenter;
inline constexpr Qt::Alignment kCentred = Qt::AlignCenter;

struct ControlRow {
    ControlKind kind;
    int id;
    const char* text;  // caption, label text or first value (UTF-8)
    DialogRect rect;
    const char* name = "";  // accessible name, where the kind takes one
    Qt::Alignment alignment = kLeftAligned;
};

// The controls a table made, found by id.
class BuiltControls {
public:
    void add(int id, QWidget* control) { byId_[id] = control; }
    // The control of `id`, as the type its row made.
    template <typename Control>
    Control* at(int id) const {
        return qobject_cast<Control*>(byId_.at(id));
    }

private:
    std::map<int, QWidget*> byId_;
};

QWidget* buildControl(FixedLayoutDialog& dialog, const ControlRow& row);
BuiltControls buildControls(FixedLayoutDialog& dialog, std::span<const ControlRow> rows);

}  // namespace ui
