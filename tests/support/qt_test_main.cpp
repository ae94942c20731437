// Test main for widget tests: a QApplication on the offscreen platform unless
// the environment chose one, since test discovery runs without the test's
// environment.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string_view>

#include "app/application.h"

int main(int argc, char** argv) {
    // A desktop's full-HD screen at 100 %: the offscreen platform's own is
    // smaller than the console, which would then scroll.
    if (const char* platform = std::getenv("QT_QPA_PLATFORM");
        platform == nullptr || std::string_view(platform) == "offscreen") {
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" OSTRUM_DESKTOP_SCREEN, 1);
    }
    QApplication application(argc, argv);
    app::configureApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
