#include "ui/controls.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace ui {

namespace {

// The room a line edit keeps free on each side of its text, inside its frame.
constexpr int kLineEditInnerMargin = 2;

template <typename Control>
Control* addNamed(FixedLayoutDialog& dialog, int id, const DialogRect& rect,
                  const QString& accessibleName) {
    auto* control = new Control(&dialog);
    dialog.place(control, id, rect);
    control->setAccessibleName(accessibleName);
    return control;
}

}  // namespace

QPushButton* addButton(FixedLayoutDialog& dialog, int id, const QString& caption,
                       const DialogRect& rect) {
    auto* button = new QPushButton(caption, &dialog);
    dialog.place(button, id, rect);
    return button;
}

QLabel* addLabel(FixedLayoutDialog& dialog, const QString& text, const DialogRect& rect,
                 Qt::Alignment alignment) {
    auto* label = new QLabel(text, &dialog);
    dialog.place(label, rect);
    label->setAlignment(alignment);
    return label;
}

QLabel* addLabel(FixedLayoutDialog& dialog, int id, const QString& text, const DialogRect& rect,
                 Qt::Alignment alignment) {
    QLabel* label = addLabel(dialog, text, rect, alignment);
    label->setObjectName(controlName(id));
    return label;
}

QLabel* addValueLabel(FixedLayoutDialog& dialog, int id, const QString& text,
                      const DialogRect& rect, const QString& description, Qt::Alignment alignment) {
    QLabel* label = addLabel(dialog, id, text, rect, alignment);
    label->setAccessibleDescription(description);
    return label;
}

QLineEdit* addEdit(FixedLayoutDialog& dialog, int id, const DialogRect& rect,
                   const QString& accessibleName, EditKind kind, Qt::Alignment alignment) {
    auto* edit = addNamed<QLineEdit>(dialog, id, rect, accessibleName);
    edit->setAlignment(alignment);
    setEditKind(edit, kind);
    return edit;
}

// Adds the restrictions of a kind but lifts none: Text leaves the edit as it is, so it does not
// undo an earlier Digits or ReadOnly.
void setEditKind(QLineEdit* edit, EditKind kind) {
    switch (kind) {
        case EditKind::Text:
            break;
        case EditKind::Digits: {
            // One expression serves all digit edits. The validator matches it against the whole
            // text, so "12" and an empty edit pass while "12a" is refused. Neither length nor
            // value is limited, so callers must check the range.
            static const QRegularExpression digits(QStringLiteral("[0-9]*"));
            // The edit is the validator's parent and deletes it; setValidator alone does not take
            // ownership.
            edit->setValidator(new QRegularExpressionValidator(digits, edit));
            break;
        }
        case EditKind::ReadOnly:
            edit->setReadOnly(true);
            // A value may use the whole inside of its frame, as on the
            // original platform: narrow value boxes must show "255" whole.
            edit->setTextMargins(-kLineEditInnerMargin, 0, -kLineEditInnerMargin, 0);
            break;
    }
}

QSlider* addSlider(FixedLayoutDialog& dialog, int id, Qt::Orientation orientation,
                   const DialogRect& rect, const QString& accessibleName) {
    auto* slider = addNamed<QSlider>(dialog, id, rect, accessibleName);
    slider->setOrientation(orientation);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

QScrollBar* addScrollBar(FixedLayoutDialog& dialog, int id, Qt::Orientation orientation,
                         const DialogRect& rect, const QString& accessibleName) {
    auto* bar = addNamed<QScrollBar>(dialog, id, rect, accessibleName);
    bar->setOrientation(orientation);
    return bar;
}

QProgressBar* addProgressBar(FixedLayoutDialog& dialog, int id, const DialogRect& rect,
                             const QString& accessibleName) {
    auto* bar = addNamed<QProgressBar>(dialog, id, rect, accessibleName);
    bar->setTextVisible(false);
    return bar;
}

QCheckBox* addCheckBox(FixedLayoutDialog& dialog, int id, const QString& caption,
                       const DialogRect& rect, const QString& accessibleName) {
    auto* box = new QCheckBox(caption, &dialog);
    dialog.place(box, id, rect);
    if (!accessibleName.isEmpty()) {
        box->setAccessibleName(accessibleName);
    }
    return box;
}

QGroupBox* addGroupBox(FixedLayoutDialog& dialog, const QString& title, const DialogRect& rect) {
    auto* group = new QGroupBox(title, &dialog);
    dialog.place(group, rect);
    return group;
}

}  // namespace ui
