#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "setup/address_entry.h"

class QScrollBar;
class QWidget;
namespace ui {
class KillFocusEdit;
}

namespace setup {

// Wires an address entry pair on a dialog: the scroll bar's actions move it as
// the pair's scroll handling says and write its number into the edit; when the
// edit loses the focus its text is checked, if the pair checks at all.
class EntryPairControls : public QObject {
    Q_OBJECT
public:
    EntryPairControls(ui::KillFocusEdit* edit, QScrollBar* bar, int highestNumber, QWidget* dialog);

    // From OnInitDialog: positions 0 .. highest number - 1.
    void setRange();
    // Leaving the edit with a number out of range shows `message`, puts
    // `resetText` into the edit and the focus back into it.
    void checkOnFocusLoss(const QString& message, const QString& resetText);
    // The same check, for a handler that is about to use the edit's number.
    EntryReading check();

signals:
    // The scroll bar moved to `position`; the edit shows its number.
    void moved(int position);
    // The edit was left holding a number in range.
    void accepted(int number);

private:
    void onScrollAction(int action);
    void onPositionChanged(int position);
    void onFocusLost(Qt::FocusReason reason);
    void refuse();

    ui::KillFocusEdit* m_edit;
    QScrollBar* m_bar;
    QWidget* m_dialog;
    int m_highestNumber;
    std::optional<QString> m_message;
    QString m_resetText;
};

}  // namespace setup
