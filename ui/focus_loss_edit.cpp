#include "ui/focus_loss_edit.h"

#include <QFocusEvent>

namespace ui {

void FocusLossEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    emit focusLost(event->reason());
}

FocusLossEdit* addFocusLossEdit(FixedLayoutDialog& dialog, int id, const DialogRect& rect,
                                const QString& accessibleName, EditKind kind,
                                Qt::Alignment alignment) {
    auto* edit = new FocusLossEdit(&dialog);
    dialog.place(edit, id, rect);
    edit->setAccessibleName(accessibleName);
    edit->setAlignment(alignment);
    setEditKind(edit, kind);
    return edit;
}

}  // namespace ui
