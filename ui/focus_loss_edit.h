#pragma once

#include <QLineEdit>

#include "ui/controls.h"

class QFocusEvent;

namespace ui {

// An edit that tells when it has lost the input focus, after it has handled
// the loss itself. A handler
// may then show a message box and put the focus back into the edit.
class FocusLossEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void focusLost(Qt::FocusReason reason);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// As addEdit, for an edit whose focus loss a dialog acts on.
FocusLossEdit* addFocusLossEdit(FixedLayoutDialog& dialog, int id, const DialogRect& rect,
                                const QString& accessibleName, EditKind kind,
                                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

}  // namespace ui
