#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include "ui/fixed_layout_dialog.h"

// Finding a window's controls by their ids, as the technician's clicks and
// eyes reach them.
namespace testing_support {

// The control with this id in `window`; a failure when there is none.
template <typename Control>
Control* control(const QWidget& window, int id) {
    auto* found = window.findChild<Control*>(ui::controlName(id));
    EXPECT_NE(found, nullptr) << "control " << id;
    return found;
}

template <typename Control>
Control* control(const QWidget* window, int id) {
    return control<Control>(*window, id);
}

// Clicks the button, which must be there and enabled.
void click(const QWidget& window, int id);
inline void click(const QWidget* window, int id) {
    click(*window, id);
}

// The text of a label or an edit.
QString textOf(const QWidget& window, int id);
inline QString textOf(const QWidget* window, int id) {
    return textOf(*window, id);
}

// The name a screen reader gives the widget.
QString accessibleName(QWidget* widget);

}  // namespace testing_support
