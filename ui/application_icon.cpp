#include "ui/application_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <array>

namespace ui {

namespace {

// The pixel sizes built into the program (resources/CMakeLists.txt), each a
// file of its own, smallest first.
constexpr std::array kIconSizes{16, 24, 32, 48, 64, 128, 256};
// What a window icon is offered in. The larger sizes are for the desktop,
// which takes them from the installed icon theme, not from the window.
constexpr int kLargestWindowIconSize = 64;

QString resourcePath(int pixels) {
    return QStringLiteral(":/icons/ostrum-%1.png").arg(pixels);
}

// The decoded images, one slot per size, filled on first use. Kept as images,
// which need no platform, so that they may outlive the application object.
struct DecodedSizes {
    std::array<QImage, kIconSizes.size()> images;
    std::array<int, kIconSizes.size()> decodes{};

    const QImage& at(std::size_t index) {
        if (decodes[index] == 0) {
            ++decodes[index];
            images[index] = QImageReader(resourcePath(kIconSizes[index])).read();
        }
        return images[index];
    }
};

DecodedSizes& decodedSizes() {
    static DecodedSizes sizes;
    return sizes;
}

// The size that draws `wanted` best: the smallest at least as large, else the
// largest there is.
std::size_t bestSizeFor(const QSize& wanted) {
    const int side = std::max(wanted.width(), wanted.height());
    for (std::size_t i = 0; i < kIconSizes.size(); ++i) {
        if (kIconSizes[i] >= side) {
            return i;
        }
    }
    return kIconSizes.size() - 1;
}

class ApplicationIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        static_cast<void>(state);
        if (size.isEmpty()) {
            return {};
        }
        const QImage& decoded = decodedSizes().at(bestSizeFor(size));
        if (decoded.isNull()) {
            return {};
        }
        QPixmap drawn = decoded.width() > size.width() || decoded.height() > size.height()
                            ? QPixmap::fromImage(decoded.scaled(size, Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation))
                            : QPixmap::fromImage(decoded);
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            const QStyleOption option;
            drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
        }
        return drawn;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        static_cast<void>(mode);
        static_cast<void>(state);
        const int side = kIconSizes[bestSizeFor(size)];
        return QSize(side, side).boundedTo(size);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        static_cast<void>(mode);
        static_cast<void>(state);
        QList<QSize> sizes;
        for (const int side : kIconSizes) {
            if (side <= kLargestWindowIconSize) {
                sizes.append(QSize(side, side));
            }
        }
        return sizes;
    }

    bool isNull() override { return false; }

    QString key() const override { return QStringLiteral("ostrum-application"); }

    QIconEngine* clone() const override { return new ApplicationIconEngine; }
};

}  // namespace

QIcon applicationIcon() {
    // QIcon is shared: each copy handed out draws from the one engine.
    static const QIcon icon(new ApplicationIconEngine);
    return icon;
}

int applicationIconDecodes(int pixels) {
    const auto* found = std::find(kIconSizes.begin(), kIconSizes.end(), pixels);
    if (found == kIconSizes.end()) {
        return 0;
    }
    return decodedSizes().decodes[static_cast<std::size_t>(found - kIconSizes.begin())];
}

}  // namespace ui
