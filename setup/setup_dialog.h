#pragma once

#include <QTimer>
#include <chrono>

#include "ui/template_dialog.h"

class QKeyEvent;

namespace setup {

// What the three setup dialogs share: window timer 1 (object name "timer1"),
// started in OnInitDialog and running until the dialog goes; Enter and Escape
// close the dialog, since it has no default button; and stand-by for the
// interface once the dialog is destroyed, however it was closed.
class SetupDialog : public ui::TemplateDialog {
    Q_OBJECT
public:
    ~SetupDialog() override;

public slots:
    // One tick of timer 1. Ticks keep coming while a message box is open.
    virtual void OnTimer() = 0;

protected:
    SetupDialog(const QString& caption, int widthDu, int heightDu,
                std::chrono::milliseconds timerPeriod, QWidget* parent);

    void startTimer1() { m_timer->start(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTimer* m_timer;
};

}  // namespace setup
