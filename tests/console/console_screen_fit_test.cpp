// The console on the screen it opens on: at 100 % on a desktop screen its
// fixed layout stands as it is; at twice the scale on a full-HD screen (960 x
// 540 logical pixels) the window fits the screen and every control can be
// reached. The scale comes from the test's environment (QT_SCALE_FACTOR).
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <memory>

#include "console/console_dialog.h"
#include "console/console_ids.h"
#include "tests/console/console_fixture.h"

namespace {

class ConsoleScreenFitTest : public console_testing::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        dialog_ = std::make_unique<console::ConsoleDialog>(interface_, storage_);
        dialog_->setTickTimerStarter([](std::chrono::milliseconds, std::function<void()>) {
            return std::unique_ptr<console::PeriodicTimer>();
        });
        dialog_->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        dialog_.reset();
        ConsoleTest::TearDown();
    }

    // Every control of the console: each has its id as its object name.
    std::vector<QWidget*> controls() const {
        std::vector<QWidget*> found;
        for (QWidget* widget : dialog_->findChildren<QWidget*>()) {
            if (widget->objectName().startsWith(QStringLiteral("id"))) {
                found.push_back(widget);
            }
        }
        return found;
    }

    std::unique_ptr<console::ConsoleDialog> dialog_;
};

TEST_F(ConsoleScreenFitTest, EveryControlCanBeReachedWithinTheScreen) {
    const QScreen* screen = dialog_->screen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    EXPECT_LE(dialog_->frameGeometry().width(), available.width());
    EXPECT_LE(dialog_->frameGeometry().height(), available.height());

    const std::vector<QWidget*> all = controls();
    // 32 faders, 32 value boxes, 32 channel labels and the rest of the panel.
    ASSERT_GT(all.size(), 96U);
    for (const int id : {console::kSpeed, console::kFadeTime, console::kSpeedText,
                         console::kFadeTimeText, console::kFaderBank, console::kSave}) {
        EXPECT_NE(dialog_->findChild<QWidget*>(ui::controlName(id)), nullptr) << id;
    }
    auto* scroll = dialog_->findChild<QScrollArea*>();
    const double scale = qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")
                             ? 1.0
                             : qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    ASSERT_EQ(screen->devicePixelRatio(), scale) << "the screen has the scale asked for";
    const bool scaled = scale > 1.0;
    if (!scaled) {
        // At 100 % the layout is the one the dialog was drawn with.
        EXPECT_EQ(scroll, nullptr);
        EXPECT_EQ(dialog_->size(), dialog_->minimumSize());
        for (QWidget* control : all) {
            EXPECT_EQ(control->parentWidget(), dialog_.get()) << control->objectName().toStdString();
        }
        return;
    }
    ASSERT_EQ(available.size(), QSize(960, 540));
    ASSERT_NE(scroll, nullptr) << "the console is wider than the screen";
    for (QWidget* control : all) {
        SCOPED_TRACE(control->objectName().toStdString());
        // As the scroll bars bring it in, whole.
        const QPoint inContent = control->mapTo(scroll->widget(), QPoint(0, 0));
        const QSize half = control->size() / 2;
        scroll->ensureVisible(inContent.x() + half.width(), inContent.y() + half.height(),
                              half.width(), half.height());
        const QRect onDialog(control->mapTo(dialog_.get(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(dialog_->rect().contains(onDialog))
            << onDialog.x() << "," << onDialog.y() << " " << onDialog.width() << "x"
            << onDialog.height();
    }
    // The controls themselves keep their size: the layout scrolls, it is not squeezed.
    const auto* speed = dialog_->findChild<QSlider*>(ui::controlName(console::kSpeed));
    EXPECT_EQ(speed->size(), dialog_->toPixels({377, 155, 181, 15}).size());
}

}  // namespace
