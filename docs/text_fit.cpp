/*
 * Finds controls whose text needs more room than the control gives it. clippedTexts walks through
 * a window's child widgets, picks the measurement by the type of control and collects a
 * description of each one that fails. The measurements use the control's own font and its present
 * size, so the window has to be laid out first.
 */
#include "docs/text_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>

namespace docs {

namespace {

QString plainText(QString text) {
    return text.remove(QLatin1Char('&'));  // mnemonic markers take no room
}

// The widest line decides the width, and the number of lines times the font's height decides the
// height: two lines in a font 15 pixels high need 30. A text without line breaks counts as one
// line.
bool fits(const QFontMetrics& metrics, const QString& text, int width, int height) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    return widest <= width && lines * metrics.height() <= height;
}

bool labelFits(const QLabel& label) {
    // Where a wrapped text breaks depends on the label's width, so Qt is asked how high the text
    // becomes at the present one.
    if (label.wordWrap()) {
        return label.heightForWidth(label.contentsRect().width()) <= label.contentsRect().height();
    }
    return fits(label.fontMetrics(), label.text(), label.contentsRect().width(),
                label.contentsRect().height());
}

bool pushButtonFits(const QPushButton& button) {
    const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button);
    // The style's margin comes off the width only; the text may use the button's full height.
    return fits(button.fontMetrics(), plainText(button.text()), button.width() - margin,
                button.height());
}

bool checkBoxFits(const QCheckBox& box) {
    QStyleOptionButton option;
    option.initFrom(&box);
    // The style knows how much width the indicator and its spacing take, and leaves the rest for
    // the text.
    const QRect textArea = box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);
    return fits(box.fontMetrics(), plainText(box.text()), textArea.width(), box.height());
}

bool groupTitleFits(const QGroupBox& group) {
    return group.fontMetrics().horizontalAdvance(plainText(group.title())) <= group.width();
}

bool editFits(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    // An edit without a frame loses no room to one, so its line width is 0.
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    const QRect textArea = edit.style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, &edit)
                               .marginsRemoved(edit.textMargins());
    // A line edit keeps this much room free on each side of its text.
    constexpr int kInnerMargin = 2;
    return edit.fontMetrics().horizontalAdvance(edit.text()) <= textArea.width() - 2 * kInnerMargin;
}

QString describe(const QWidget& control, const QString& text) {
    return QStringLiteral("%1 %2 (%3 x %4 px): \"%5\"")
        .arg(QString::fromLatin1(control.metaObject()->className()), control.objectName())
        .arg(control.width())
        .arg(control.height())
        .arg(text);
}

}  // namespace

QStringList clippedTexts(const QWidget& window) {
    QStringList clipped;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        // This asks whether the control would show if the window did, so controls hidden on
        // purpose are left out.
        if (!control->isVisibleTo(&window)) {
            continue;
        }
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            if (!label->text().isEmpty() && !labelFits(*label)) {
                clipped << describe(*label, label->text());
            }
        } else if (const auto* button = qobject_cast<const QPushButton*>(control)) {
            if (!pushButtonFits(*button)) {
                clipped << describe(*button, button->text());
            }
        } else if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
            if (!box->text().isEmpty() && !checkBoxFits(*box)) {
                clipped << describe(*box, box->text());
            }
        } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
            if (!groupTitleFits(*group)) {
                clipped << describe(*group, group->title());
            }
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
            if (!editFits(*edit)) {
                clipped << describe(*edit, edit->text());
            }
        }
    }
    return clipped;
}

}  // namespace docs
