#include "app/orderly_termination.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include "app/termination_requests.h"

namespace app {

namespace {

// Nested modal loops unwind one per pass of the event loop, so the closer
// looks again shortly after each window it closed.
constexpr int kCloserPeriodMs = 10;

void closeWindow(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
    } else {
        window->close();
    }
}

}  // namespace

OrderlyTermination::OrderlyTermination() {
    closer_.setInterval(kCloserPeriodMs);
    connect(&closer_, &QTimer::timeout, this, &OrderlyTermination::closeTopWindow);
    requests_ = std::make_unique<TerminationRequests>([this] { onRequest(); });
}

OrderlyTermination::~OrderlyTermination() = default;

void OrderlyTermination::onRequest() {
    requested_ = true;
    closeTopWindow();
    closer_.start();
}

void OrderlyTermination::closeTopWindow() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        closeWindow(modal);
    }
}

}  // namespace app
