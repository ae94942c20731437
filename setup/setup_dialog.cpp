#include "setup/setup_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

#include "setup/setup_frames.h"
#include "ui/focus_loss_edit.h"
#include "ui/message_box.h"
#include "ui/quiet_update.h"
#include "ui/title_note.h"

namespace setup {

SetupDialog::SetupDialog(dmx::DrivenInterface& interface, const QString& caption, int width,
                         int height, std::chrono::milliseconds tickPeriod,
                         SetupSession::Opening opening, QWidget* parent,
                         const ui::TickSourceMaker& makeTicks)
    : FixedLayoutDialog(caption, width, height, parent),
      tickPeriod_(tickPeriod),
      session_(interface, opening),
      ticks_(makeTicks()) {
    ticks_->setHandler([this] {
        if (!session_.lost()) {
            onTick();
        }
    });
    session_.followInterface(
        [this] { restartFrame(); },
        [this](bool lost) { ui::setTitleNote(*this, lost ? ui::interfaceLostNote() : QString()); });
}

SetupDialog::~SetupDialog() {
    ticks_->stop();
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
            FixedLayoutDialog::keyPressEvent(event);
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
    ClickSwallower(QWidget* window, QObject* owner) : QObject(owner), window_(window) {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (eaten_ || event->type() != QEvent::MouseButtonPress || !receiver->isWidgetType() ||
            static_cast<QWidget*>(receiver)->window() != window_) {
            return false;
        }
        eaten_ = true;
        return true;
    }

private:
    QWidget* window_;
    bool eaten_ = false;
};

}  // namespace

EntryPairControls::EntryPairControls(ui::FocusLossEdit* edit, QScrollBar* bar, int highestNumber,
                                     QWidget* dialog)
    : QObject(dialog), edit_(edit), bar_(bar), dialog_(dialog), highestNumber_(highestNumber) {
    bar_->setSingleStep(1);
    bar_->setPageStep(kPageMove);
    connect(bar_, &QAbstractSlider::actionTriggered, this, &EntryPairControls::onScrollAction);
    // Also a move made without an action: the scroll bar's own "Scroll here"
    // or a value set through the accessibility bus, which count as a drag.
    connect(bar_, &QAbstractSlider::valueChanged, this, &EntryPairControls::onPositionChanged);
    connect(edit_, &ui::FocusLossEdit::focusLost, this, &EntryPairControls::onFocusLost);
}

void EntryPairControls::setRange() {
    ui::setRangeQuietly(bar_, kFirstPosition, highestPosition(highestNumber_));
}

void EntryPairControls::checkOnFocusLoss(const QString& message, const QString& resetText) {
    message_ = message;
    resetText_ = resetText;
}

// Qt has already moved the slider position for the action when it asks; the
// pair's own rule decides where it ends up, from the position before.
void EntryPairControls::onScrollAction(int action) {
    const auto position = static_cast<std::uint16_t>(bar_->value());
    const auto thumb = static_cast<std::uint16_t>(bar_->sliderPosition());
    const std::optional<std::uint16_t> next =
        scrolledPosition(position, highestPosition(highestNumber_), scrollCodeOf(action), thumb);
    bar_->setSliderPosition(next.value_or(position));
}

void EntryPairControls::onPositionChanged(int position) {
    ui::setTextQuietly(edit_, QString::number(numberAt(static_cast<std::uint16_t>(position))));
    emit moved(position);
}

EntryReading EntryPairControls::check() {
    const EntryReading reading = readEntry(edit_->text().toStdString(), highestNumber_);
    if (reading.check == EntryCheck::OutOfRange && message_) {
        refuse();
    }
    return reading;
}

void EntryPairControls::refuse() {
    ui::showMessage(dialog_, *message_, QMessageBox::Warning);
    ui::setTextQuietly(edit_, resetText_);
    edit_->setFocus(Qt::OtherFocusReason);
}

void EntryPairControls::onFocusLost(Qt::FocusReason reason) {
    // The dialog closing or another window coming to the front takes the focus
    // without the user leaving the edit, and so does the edit's own context
    // menu; a hidden edit has nothing to check.
    if (!message_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
        !edit_->isVisible()) {
        return;
    }
    const EntryReading reading = check();
    if (reading.check == EntryCheck::InRange) {
        emit accepted(reading.number);
    } else if (reading.check == EntryCheck::OutOfRange && reason == Qt::MouseFocusReason) {
        new ClickSwallower(dialog_, this);
    }
}

}  // namespace setup
