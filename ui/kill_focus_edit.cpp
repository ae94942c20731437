/*
 * Provides a line edit that reports its focus loss, and the builder that names, places and
 * restricts it like other edits.
 */
#include "ui/kill_focus_edit.h"

#include <QFocusEvent>

namespace ui {

void KillFocusEdit::focusOutEvent(QFocusEvent* event) {
    // The base class goes first, so handlers of the signal find the edit's own focus handling
    // finished.
    QLineEdit::focusOutEvent(event);
    emit focusLost(event->reason());
}

KillFocusEdit* addKillFocusEdit(TemplateDialog& dialog, int id, const DialogRect& rect,
                                const QString& accessibleName, EditKind kind,
                                Qt::Alignment alignment) {
    auto* edit = new KillFocusEdit(&dialog);
    dialog.place(edit, id, rect);
    edit->setAccessibleName(accessibleName);
    edit->setAlignment(alignment);
    setEditKind(edit, kind);
    return edit;
}

}  // namespace ui
