#include "setup/setup_dialog.h"

#include <QKeyEvent>

#include "setup/setup_frames.h"

namespace setup {

SetupDialog::SetupDialog(const QString& caption, int widthDu, int heightDu,
                         std::chrono::milliseconds timerPeriod, QWidget* parent)
    : TemplateDialog(caption, widthDu, heightDu, parent), m_timer(new QTimer(this)) {
    m_timer->setObjectName(QStringLiteral("timer1"));
    m_timer->setInterval(timerPeriod);
    connect(m_timer, &QTimer::timeout, this, &SetupDialog::OnTimer);
}

SetupDialog::~SetupDialog() {
    endSetupOutput();
    m_timer->stop();
}

void SetupDialog::keyPressEvent(QKeyEvent* event) {
    // An edit lets Return through to the dialog, and the buttons leave it to
    // the dialog as well: Enter only closes, it never runs Setup.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            accept();
            return;
        default:
            TemplateDialog::keyPressEvent(event);
    }
}

}  // namespace setup
