#pragma once

#include <QAbstractSlider>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QString>

namespace ui {

// Updates that the program makes itself (paging, refresh, a file opened), as
// opposed to a user's move: the control's signals are blocked, so no handler
// runs and nothing is sent. A user's move, by mouse, keyboard or through the
// accessibility bus, runs the handler.

inline void setValueQuietly(QAbstractSlider* control, int value) {
    const QSignalBlocker blocker(control);
    control->setValue(value);
}

inline void setRangeQuietly(QAbstractSlider* control, int minimum, int maximum) {
    const QSignalBlocker blocker(control);
    control->setRange(minimum, maximum);
}

inline void setTextQuietly(QLineEdit* edit, const QString& text) {
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

}  // namespace ui
