#include "ui/control_table.h"

#include "ui/controls.h"
#include "ui/focus_loss_edit.h"

namespace ui {

namespace {

QString fromTable(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

QWidget* buildControl(FixedLayoutDialog& dialog, const ControlRow& row) {
    const QString text = fromTable(row.text);
    const QString name = fromTable(row.name);
    switch (row.kind) {
        case ControlKind::Button:
            return addButton(dialog, row.id, text, row.rect);
        case ControlKind::Label:
            return row.id == kNoId ? addLabel(dialog, text, row.rect, row.alignment)
                                   : addLabel(dialog, row.id, text, row.rect, row.alignment);
        case ControlKind::ValueLabel:
            return addValueLabel(dialog, row.id, text, row.rect, name, row.alignment);
        case ControlKind::Edit:
            return addEdit(dialog, row.id, row.rect, name, EditKind::Text, row.alignment);
        case ControlKind::DigitsEdit:
            return addEdit(dialog, row.id, row.rect, name, EditKind::Digits, row.alignment);
        case ControlKind::ValueEdit:
            return addEdit(dialog, row.id, row.rect, name, EditKind::ReadOnly, row.alignment);
        case ControlKind::CheckedDigitsEdit:
            return addFocusLossEdit(dialog, row.id, row.rect, name, EditKind::Digits,
                                    row.alignment);
        case ControlKind::HorizontalSlider:
            return addSlider(dialog, row.id, Qt::Horizontal, row.rect, name);
        case ControlKind::VerticalSlider:
            return addSlider(dialog, row.id, Qt::Vertical, row.rect, name);
        case ControlKind::HorizontalScrollBar:
            return addScrollBar(dialog, row.id, Qt::Horizontal, row.rect, name);
        case ControlKind::VerticalScrollBar:
            return addScrollBar(dialog, row.id, Qt::Vertical, row.rect, name);
        case ControlKind::ProgressBar:
            return addProgressBar(dialog, row.id, row.rect, name);
        case ControlKind::CheckBox:
            return addCheckBox(dialog, row.id, text, row.rect, name);
        case ControlKind::GroupBox:
            return addGroupBox(dialog, text, row.rect);
    }
    return nullptr;
}

BuiltControls buildControls(FixedLayoutDialog& dialog, std::span<const ControlRow> rows) {
    BuiltControls built;
    for (const ControlRow& row : rows) {
        QWidget* control = buildControl(dialog, row);
        if (row.id != kNoId) {
            built.add(row.id, control);
        }
    }
    return built;
}

}  // namespace ui
