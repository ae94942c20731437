#include "ui/fixed_layout_dialog.h"

#include <QFontMetrics>
#include <QShowEvent>

#include "ui/screen_fit.h"

namespace ui {

namespace {

constexpr int kHorizontalUnitsPerChar = 4;
constexpr int kVerticalUnitsPerChar = 8;
constexpr char kAverageWidthSample[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kAverageWidthSampleLength = 52;

int scaled(int units, int baseUnit, int unitsPerChar) {
    return (units * baseUnit + unitsPerChar / 2) / unitsPerChar;
}

}  // namespace

QString controlName(int id) {
    return QStringLiteral("id%1").arg(id);
}

FixedLayoutDialog::FixedLayoutDialog(const QString& caption, int width, int height, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    const QFontMetrics metrics(font());
    const int sampleWidth = metrics.horizontalAdvance(QString::fromLatin1(kAverageWidthSample));
    baseUnitX_ = (sampleWidth / (kAverageWidthSampleLength / 2) + 1) / 2;
    baseUnitY_ = metrics.height();
    setWindowTitle(caption);
    const QRect frame = toPixels({0, 0, width, height});
    setFixedSize(frame.size());
}

int FixedLayoutDialog::exec() {
    // Modal to the window that opened it, not to the whole program: a window
    // of another hierarchy (the virtual interface's DMX line window) stays in
    // use while a tool runs.
    setWindowModality(Qt::WindowModal);
    return QDialog::exec();
}

QRect FixedLayoutDialog::toPixels(const DialogRect& rect) const {
    return {scaled(rect.x, baseUnitX_, kHorizontalUnitsPerChar),
            scaled(rect.y, baseUnitY_, kVerticalUnitsPerChar),
            scaled(rect.width, baseUnitX_, kHorizontalUnitsPerChar),
            scaled(rect.height, baseUnitY_, kVerticalUnitsPerChar)};
}

void FixedLayoutDialog::place(QWidget* control, int id, const DialogRect& rect) const {
    control->setObjectName(controlName(id));
    place(control, rect);
}

void FixedLayoutDialog::place(QWidget* control, const DialogRect& rect) const {
    control->setGeometry(toPixels(rect));
}

bool FixedLayoutDialog::initialise() {
    return true;
}

void FixedLayoutDialog::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        initialise();
        fitIntoScreen(*this);
    }
    QDialog::showEvent(event);
}

}  // namespace ui
