#include "setup/setup_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include "setup/setup_frames.h"
#include "ui/kill_focus_edit.h"
#include "ui/message_box.h"
#include "ui/quiet_update.h"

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

namespace {

constexpr int kFirstPosition = 0;

ScrollCode scrollCodeOf(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return ScrollCode::LineLeft;
        case QAbstractSlider::SliderSingleStepAdd:
            return ScrollCode::LineRight;
        case QAbstractSlider::SliderPageStepSub:
            return ScrollCode::PageLeft;
        case QAbstractSlider::SliderPageStepAdd:
            return ScrollCode::PageRight;
        case QAbstractSlider::SliderToMinimum:
            return ScrollCode::Top;
        case QAbstractSlider::SliderToMaximum:
            return ScrollCode::Bottom;
        case QAbstractSlider::SliderMove:
            return ScrollCode::ThumbTrack;
        default:
            return ScrollCode::EndScroll;
    }
}

// Eats the mouse press that took the focus from an edit whose number was
// refused, so the click that brought up the warning does nothing more: a click
// on Setup would otherwise run it on the reset text. The press is delivered
// right after the focus change; a focus change without one leaves nothing to
// eat, and the filter goes at the next turn of the event loop.
class ClickSwallower : public QObject {
public:
    ClickSwallower(QWidget* window, QObject* owner) : QObject(owner), m_window(window) {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (m_eaten || event->type() != QEvent::MouseButtonPress || !receiver->isWidgetType() ||
            static_cast<QWidget*>(receiver)->window() != m_window) {
            return false;
        }
        m_eaten = true;
        return true;
    }

private:
    QWidget* m_window;
    bool m_eaten = false;
};

}  // namespace

EntryPairControls::EntryPairControls(ui::KillFocusEdit* edit, QScrollBar* bar, int highestNumber,
                                     QWidget* dialog)
    : QObject(dialog), m_edit(edit), m_bar(bar), m_dialog(dialog), m_highestNumber(highestNumber) {
    m_bar->setSingleStep(1);
    m_bar->setPageStep(kPageMove);
    connect(m_bar, &QAbstractSlider::actionTriggered, this, &EntryPairControls::onScrollAction);
    // Also a move made without an action: the scroll bar's own "Scroll here"
    // or a value set through the accessibility bus, which count as a drag.
    connect(m_bar, &QAbstractSlider::valueChanged, this, &EntryPairControls::onPositionChanged);
    connect(m_edit, &ui::KillFocusEdit::focusLost, this, &EntryPairControls::onFocusLost);
}

void EntryPairControls::setRange() {
    ui::setRangeQuietly(m_bar, kFirstPosition, highestPosition(m_highestNumber));
}

void EntryPairControls::checkOnFocusLoss(const QString& message, const QString& resetText) {
    m_message = message;
    m_resetText = resetText;
}

// Qt has already moved the slider position for the action when it asks; the
// pair's own rule decides where it ends up, from the position before.
void EntryPairControls::onScrollAction(int action) {
    const auto position = static_cast<std::uint16_t>(m_bar->value());
    const auto thumb = static_cast<std::uint16_t>(m_bar->sliderPosition());
    const std::optional<std::uint16_t> next =
        scrolledPosition(position, highestPosition(m_highestNumber), scrollCodeOf(action), thumb);
    m_bar->setSliderPosition(next.value_or(position));
}

void EntryPairControls::onPositionChanged(int position) {
    ui::setTextQuietly(m_edit, QString::number(numberAt(static_cast<std::uint16_t>(position))));
    emit moved(position);
}

EntryReading EntryPairControls::check() {
    const EntryReading reading = readEntry(m_edit->text().toStdString(), m_highestNumber);
    if (reading.check == EntryCheck::OutOfRange && m_message) {
        refuse();
    }
    return reading;
}

void EntryPairControls::refuse() {
    ui::showMessage(m_dialog, *m_message, QMessageBox::Warning);
    ui::setTextQuietly(m_edit, m_resetText);
    m_edit->setFocus(Qt::OtherFocusReason);
}

void EntryPairControls::onFocusLost(Qt::FocusReason reason) {
    // The dialog closing or another window coming to the front takes the focus
    // without the user leaving the edit, and so does the edit's own context
    // menu; a hidden edit has nothing to check.
    if (!m_message || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
        !m_edit->isVisible()) {
        return;
    }
    const EntryReading reading = check();
    if (reading.check == EntryCheck::InRange) {
        emit accepted(reading.number);
    } else if (reading.check == EntryCheck::OutOfRange && reason == Qt::MouseFocusReason) {
        new ClickSwallower(m_dialog, this);
    }
}

}  // namespace setup
