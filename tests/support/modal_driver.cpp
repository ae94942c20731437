/*
 * Answers modal windows from inside their own event loops. A timer keeps calling poll, which takes
 * the active modal window, records it once and gives it to the front queued step, or rejects it
 * when the queue is empty. A step must be queued before the timer meets the window it is meant
 * for. The free functions serve as steps or as a bounded wait.
 */
#include "tests/support/modal_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QThread>
#include <algorithm>

namespace testing_support {

ModalDriver::ModalDriver() {
    // A driver made inside a modal run leaves that run's window alone: it
    // comes back to the top once the windows the driver answers are gone.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isModal()) {
            handled_.emplace_back(window);
        }
    }
    // An interval of 0 fires on each pass of the event loop, the nested one of exec() included, so
    // poll runs while the test's own call is still blocked there.
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &ModalDriver::poll);
    timer_.start();
}

ModalDriver::~ModalDriver() {
    timer_.stop();
}

void ModalDriver::then(Step step) {
    steps_.push_back(std::move(step));
}

void ModalDriver::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        return;
    }
    // A QPointer turns null when its widget dies, so a new window at a reused address is not taken
    // for an answered one.
    const bool known = std::any_of(handled_.begin(), handled_.end(),
                                   [modal](const QPointer<QWidget>& w) { return w == modal; });
    if (known) {
        return;
    }
    // Marked before the step runs: an event loop inside the step calls poll again, which would
    // otherwise give the same window to the next step.
    handled_.emplace_back(modal);
    SeenModal record{
        QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), {}};
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        record.text = box->text();
    }
    seen_.push_back(record);

    if (steps_.empty()) {
        ++unexpected_;
        closeDialog(modal);
        return;
    }
    // Taken off the queue before the call, since a step that opens another modal window re-enters
    // poll, which must find the following step in front.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(modal);
}

void clickOk(QWidget* messageBox) {
    auto* box = qobject_cast<QMessageBox*>(messageBox);
    ASSERT_NE(box, nullptr);
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    ok->click();
}

void closeDialog(QWidget* dialog) {
    if (auto* d = qobject_cast<QDialog*>(dialog)) {
        d->reject();
    } else {
        dialog->close();
    }
}

bool processEventsUntil(const std::function<bool()>& condition) {
    constexpr int kHangLimitMs = 30000;
    const QDeadlineTimer deadline(kHangLimitMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // The yield lets another thread get on with the work the condition waits for.
        QCoreApplication::processEvents();
        QThread::yieldCurrentThread();
    }
    return true;
}

}  // namespace testing_support
