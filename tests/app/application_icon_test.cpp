// The application icon is decoded once per process, each size only when
// something draws it, however many windows show it and however often.
#include "ui/application_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <array>

#include "app/about_dialog.h"
#include "app/main_menu_dialog.h"
#include "console/console_storage.h"

namespace {

constexpr std::array kIconSizes{16, 24, 32, 48, 64, 128, 256};
constexpr int kWindowsOpened = 3;

// What a desktop asks of every window's icon: each size the window offers.
void drawEveryOfferedSize(const QWidget& window) {
    const QIcon icon = window.windowIcon();
    for (const QSize& size : icon.availableSizes()) {
        EXPECT_EQ(icon.pixmap(size).size(), size);
    }
}

TEST(ApplicationIconTest, EachSizeIsDecodedOnceAcrossWindowsAndOnlyWhenDrawn) {
    console::ConsoleStorage storage;
    dmx::DrivenInterface interface_;
    for (int i = 0; i < kWindowsOpened; ++i) {
        app::MainMenuDialog menu(interface_, storage);
        menu.show();
        app::AboutDialog about(&menu);
        about.show();
        QApplication::processEvents();
        drawEveryOfferedSize(menu);
        drawEveryOfferedSize(about);
        EXPECT_FALSE(QApplication::windowIcon().isNull());
    }
    for (const int side : kIconSizes) {
        EXPECT_LE(ui::applicationIconDecodes(side), 1) << side;
    }
    // The window sizes were drawn; the desktop sizes were never needed.
    EXPECT_EQ(ui::applicationIconDecodes(16), 1);
    EXPECT_EQ(ui::applicationIconDecodes(64), 1);
    EXPECT_EQ(ui::applicationIconDecodes(256), 0);

    // Asked for by name, a large size is decoded then, once.
    const QImage file(QStringLiteral(":/icons/ostrum-256.png"));
    for (int i = 0; i < kWindowsOpened; ++i) {
        EXPECT_EQ(ui::applicationIcon().pixmap(256).toImage().convertToFormat(
                      QImage::Format_ARGB32_Premultiplied),
                  file.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    EXPECT_EQ(ui::applicationIconDecodes(256), 1);
}

}  // namespace
