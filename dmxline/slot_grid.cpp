#include "dmxline/slot_grid.h"

#include <QPainter>
#include <algorithm>
#include <utility>

#include "firmware/upgrade_frame.h"

namespace dmxline {

namespace {

// Room for "255" and a little air; rows for the longest frame, an upgrade frame.
constexpr char kWidestValue[] = "255";
constexpr char kWidestRowHeader[] = "545";
constexpr int kCellPadding = 4;
constexpr int kRowGap = 1;
// The grid's numbers are a size smaller than the window's text: the grid is
// most of the window, and the window's every pixel is held in its backing
// store for as long as it is open.
constexpr double kFontScale = 0.8;
constexpr int kMostRows =
    (static_cast<int>(firmware::kFrameLength) + SlotGrid::kColumns - 1) / SlotGrid::kColumns;
constexpr int kFullLevel = 255;

QFont smallerFont(QFont font) {
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * kFontScale);
    } else {
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * kFontScale)));
    }
    return font;
}

}  // namespace

SlotGrid::SlotGrid(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Slots"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(smallerFont(font()));
}

void SlotGrid::setValues(std::vector<std::uint8_t> values) {
    if (values == values_) {
        return;
    }
    values_ = std::move(values);
    setAccessibleDescription(QStringLiteral("%1 slots").arg(values_.size()));
    update();
}

QSize SlotGrid::cellSize() const {
    return {fontMetrics().horizontalAdvance(QString::fromLatin1(kWidestValue)) + kCellPadding,
            fontMetrics().height() + kRowGap};
}

int SlotGrid::rowHeaderWidth() const {
    return fontMetrics().horizontalAdvance(QString::fromLatin1(kWidestRowHeader)) + kCellPadding;
}

QSize SlotGrid::sizeHint() const {
    const QSize cell = cellSize();
    return {rowHeaderWidth() + kColumns * cell.width(), kMostRows * cell.height()};
}

void SlotGrid::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QSize cell = cellSize();
    const QColor lit = palette().color(QPalette::Highlight);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const int row = static_cast<int>(i) / kColumns;
        const int column = static_cast<int>(i) % kColumns;
        if (column == 0) {
            painter.setPen(palette().color(QPalette::PlaceholderText));
            painter.drawText(
                QRect(0, row * cell.height(), rowHeaderWidth() - kCellPadding / 2, cell.height()),
                Qt::AlignRight | Qt::AlignVCenter, QString::number(i + 1));
        }
        const QRect box(rowHeaderWidth() + column * cell.width(), row * cell.height(),
                        cell.width() - 1, cell.height() - 1);
        // The brighter the level, the stronger the cell's colour.
        QColor fill = lit;
        fill.setAlpha(values_[i] * lit.alpha() / kFullLevel);
        painter.fillRect(box, fill);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(box, Qt::AlignCenter, QString::number(values_[i]));
    }
}

}  // namespace dmxline
