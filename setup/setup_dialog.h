#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "setup/address_entry.h"
#include "setup/setup_session.h"
#include "ui/fixed_layout_dialog.h"
#include "ui/tick_source.h"

class QKeyEvent;
class QScrollBar;
namespace ui {
class FocusLossEdit;
}

namespace setup {

// What the three setup dialogs share: the window's ticks,
// started in initialise and running until the dialog goes; Enter and Escape
// close the dialog, since it has no default button; and stand-by for the
// interface once the dialog is destroyed, however it was closed.
class SetupDialog : public ui::FixedLayoutDialog {
    Q_OBJECT
public:
    ~SetupDialog() override;

protected:
    SetupDialog(dmx::DrivenInterface& interface, const QString& caption, int width, int height,
                std::chrono::milliseconds tickPeriod, setup::SetupSession::Opening opening,
                QWidget* parent, const ui::TickSourceMaker& makeTicks);

    // One tick. Ticks keep coming while a message box is open; none reaches
    // the dialog while the interface is gone.
    virtual void onTick() = 0;
    // The interface came back: the dialog's run puts its frame into it again.
    virtual void restartFrame() {}

    void startTicks() { ticks_->start(tickPeriod_); }
    dmx::DrivenInterface& interface() { return session_.interface(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::chrono::milliseconds tickPeriod_;
    // Before the ticks, so that they stop before the session's stand-by.
    setup::SetupSession session_;
    std::unique_ptr<ui::TickSource> ticks_;
};

// Wires an address entry pair on a dialog: the scroll bar's actions move it as
// the pair's scroll handling says and write its number into the edit; when the
// edit loses the focus its text is checked, if the pair checks at all.
class EntryPairControls : public QObject {
    Q_OBJECT
public:
    EntryPairControls(ui::FocusLossEdit* edit, QScrollBar* bar, int highestNumber, QWidget* dialog);

    // From initialise: positions 0 .. highest number - 1.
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

    ui::FocusLossEdit* edit_;
    QScrollBar* bar_;
    QWidget* dialog_;
    int highestNumber_;
    std::optional<QString> message_;
    QString resetText_;
};

}  // namespace setup
