// Test main for widget tests: a QApplication on the offscreen platform unless
// the environment chose one, since test discovery runs without the test's
// environment.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "app/application.h"

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    QApplication application(argc, argv);
    app::configureApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
