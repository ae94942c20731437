#pragma once

#include "ui/template_dialog.h"
#include "console/periodic_timer.h"

// The DMX console (dialog 129).
class CDmxTransmit : public ui::TemplateDialog {
    Q_OBJECT
public:
    explicit CDmxTransmit(QWidget* parent = nullptr);

    // Id of the console tick's periodic timer, 0 when none was started. The
    // main menu stops that timer after the console has closed.
    console::PeriodicTimerId timerId() const { return m_timerId; }
    // Takes over a started tick timer as the console's own.
    void adoptTimer(console::PeriodicTimerId id) { m_timerId = id; }

protected:
    bool OnInitDialog() override;

private:
    console::PeriodicTimerId m_timerId = console::kNoPeriodicTimer;
};
