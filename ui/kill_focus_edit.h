#pragma once

#include <QLineEdit>

#include "ui/controls.h"

class QFocusEvent;

namespace ui {

// An edit that tells when it has lost the input focus, after it has handled
// the loss itself, as the platform's kill-focus notification does. A handler
// may then show a message box and put the focus back into the edit.
class KillFocusEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void focusLost(Qt::FocusReason reason);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// As addEdit, for an edit whose focus loss a dialog acts on.
KillFocusEdit* addKillFocusEdit(TemplateDialog& dialog, int id, const DialogRect& rect,
                                const QString& accessibleName, EditKind kind,
                                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

}  // namespace ui
