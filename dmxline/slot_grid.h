#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

namespace dmxline {

// The slots of one frame as a grid of values, 32 to a row, each row headed by
// the number of its first slot (counting from 1, as channels are).
class SlotGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 32;

    explicit SlotGrid(QWidget* parent = nullptr);

    // Redraws only when the slots differ from those shown.
    void setValues(std::vector<std::uint8_t> values);
    const std::vector<std::uint8_t>& values() const { return values_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize cellSize() const;
    int rowHeaderWidth() const;

    std::vector<std::uint8_t> values_;
};

}  // namespace dmxline
