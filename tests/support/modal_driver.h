#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <vector>

namespace testing_support {

// What a modal window showed when it came up.
struct SeenModal {
    QString className;
    QString title;
    QString text;  // a message box's text, empty otherwise
};

// Answers the modal windows a test causes, in order: each one that comes up is
// handed to the next queued step, which looks at it and closes it. A modal window
// with no step left is recorded and rejected, so a test never hangs on it.
// Modal windows already open when the driver is made are not its to answer.
class ModalDriver : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    ModalDriver();
    ~ModalDriver() override;

    void then(Step step);
    const std::vector<SeenModal>& seen() const { return seen_; }
    std::size_t unexpected() const { return unexpected_; }

private:
    void poll();

    QTimer timer_;
    std::deque<Step> steps_;
    std::vector<QPointer<QWidget>> handled_;
    std::vector<SeenModal> seen_;
    std::size_t unexpected_ = 0;
};

// Steps that close what they are given.
void clickOk(QWidget* messageBox);
void closeDialog(QWidget* dialog);

// Handles events until `condition` holds, for what another thread or the
// event loop brings; false when 30 s passed first (a hang, not a timing).
bool processEventsUntil(const std::function<bool()>& condition);

}  // namespace testing_support
