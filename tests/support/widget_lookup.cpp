/*
 * Reaches controls through the object name that ui::controlName makes from an id, and reports a
 * missing one as a test failure.
 */
#include "tests/support/widget_lookup.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace testing_support {

void click(const QWidget& window, int id) {
    auto* button = control<QPushButton>(window, id);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << "control " << id;
    // The press and release are delivered directly, so directly connected slots have run when this
    // returns.
    QTest::mouseClick(button, Qt::LeftButton);
}

QString textOf(const QWidget& window, int id) {
    // Uses findChild, not control(), because a miss here is no failure yet: the id may belong to
    // an edit.
    if (const auto* label = window.findChild<QLabel*>(ui::controlName(id))) {
        return label->text();
    }
    if (const auto* edit = window.findChild<QLineEdit*>(ui::controlName(id))) {
        return edit->text();
    }
    ADD_FAILURE() << "no text shown by control " << id;
    return {};
}

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible == nullptr ? QString() : accessible->text(QAccessible::Name);
}

}  // namespace testing_support
