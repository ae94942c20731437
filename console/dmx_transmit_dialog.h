#pragma once

#include "dialog_template.h"
#include "periodic_timer.h"
#include "resource_ids.h"

// The DMX console (dialog 129).
class CDmxTransmit : public ostrum::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int IDD = ostrum::IDD_DMX_CONSOLE;

    explicit CDmxTransmit(QWidget* parent = nullptr);

    // Id of the console tick's periodic timer, 0 when none was started. The
    // main menu stops that timer after the console has closed.
    ostrum::PeriodicTimerId timerId() const { return m_timerId; }
    // Takes over a started tick timer as the console's own.
    void adoptTimer(ostrum::PeriodicTimerId id) { m_timerId = id; }

protected:
    bool OnInitDialog() override;

private:
    ostrum::PeriodicTimerId m_timerId = ostrum::kNoPeriodicTimer;
};
