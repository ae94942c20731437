/*
 * Runs a message box and then a two-button dialog made of plain Qt widgets, with the main menu's
 * texts and proportions but no device behind them. A filter on the application answers the box by
 * itself and hands the dialog to the caller's callback when it is shown. The application object
 * must exist beforehand, and the call returns only once the dialog has been closed.
 */
#include "bench/fair_baseline.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "ui/application_icon.h"

namespace bench_support {

namespace {

// The main menu's size and buttons, in quarters of the font's average
// character width and eighths of its height, as the menu is laid out.
constexpr QRect kDialogUnits{0, 0, 178, 61};
constexpr QRect kFirstButtonUnits{7, 7, 164, 18};
constexpr QRect kSecondButtonUnits{7, 34, 164, 18};
constexpr int kQuartersPerChar = 4;
constexpr int kEighthsPerChar = 8;

QRect inPixels(const QRect& units, const QFontMetrics& metrics) {
    const int charWidth = metrics.averageCharWidth();
    const int charHeight = metrics.height();
    // Multiplies before dividing, so only the final result is cut to whole pixels. With characters
    // 7 wide and 16 high, 178 by 61 units become 311 by 122 pixels.
    return {units.x() * charWidth / kQuartersPerChar, units.y() * charHeight / kEighthsPerChar,
            units.width() * charWidth / kQuartersPerChar,
            units.height() * charHeight / kEighthsPerChar};
}

class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(std::function<void(QDialog&)> whenShown)
        : whenShown_(std::move(whenShown)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) {
            return false;
        }
        // Tested first, because a message box is a QDialog too and would otherwise use up the
        // callback.
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            QTimer::singleShot(0, box, &QDialog::accept);
        } else if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && whenShown_) {
            // Empties the member before the call, so a later show event cannot run the callback a
            // second time.
            std::exchange(whenShown_, {})(*dialog);
        }
        return false;
    }

private:
    std::function<void(QDialog&)> whenShown_;
};

}  // namespace

void runFairBaseline(const std::function<void(QDialog&)>& whenShown) {
    QApplication::setApplicationName(QStringLiteral("Ostrum"));
    QApplication::setWindowIcon(ui::applicationIcon());
    // Declared before the box and the dialog, so it outlives both.
    ShowWatcher watcher(whenShown);
    qApp->installEventFilter(&watcher);

    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Ostrum"),
                    QStringLiteral("find device \"KP-30\""), QMessageBox::Ok);
    box.exec();

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Ostrum V1.0"));
    dialog.setWindowIcon(ui::applicationIcon());
    const QFontMetrics metrics(dialog.font());
    dialog.setFixedSize(inPixels(kDialogUnits, metrics).size());
    auto* first = new QPushButton(QStringLiteral("DMX Console"), &dialog);
    first->setGeometry(inPixels(kFirstButtonUnits, metrics));
    auto* second = new QPushButton(QStringLiteral("Fixture Firmware Upgrade"), &dialog);
    second->setGeometry(inPixels(kSecondButtonUnits, metrics));
    dialog.exec();
}

}  // namespace bench_support
