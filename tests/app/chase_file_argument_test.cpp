// A chase file named on the command line, as the file manager starts the
// program with one: the console opens once the main menu is shown, with the
// file loaded as Open would load it, and with Open's question and messages.
#include <QMessageBox>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "console/chase_file.h"
#include "console/console_ids.h"
#include "dmx/interface_ids.h"
#include "tests/console/console_fixture.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/widget_lookup.h"

namespace {

using testing_support::clickOk;
using testing_support::ModalDriver;
using testing_support::TemporaryFolder;

// Takes the words by value because argv needs writable characters; the pointers are good only for
// the length of this call. An empty result means that the command line gave no exit status.
std::optional<int> parse(std::vector<std::string> words, app::StartOptions& options) {
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    return app::answerCommandLine(static_cast<int>(argv.size()), argv.data(), &options);
}

// With two files the expected status is 2 and chaseFile stays empty, so the first name is not kept
// either. The path with a space checks that one word stays one file name.
TEST(ChaseFileArgument, OneFileIsTakenAndASecondIsRefused) {
    const struct {
        const char* name;
        std::vector<std::string> words;
        std::optional<int> exitStatus;
        std::optional<std::string> chaseFile;
    } cases[] = {
        {"no file", {"ostrum"}, std::nullopt, std::nullopt},
        {"a file", {"ostrum", "show.mqk"}, std::nullopt, "show.mqk"},
        {"a file after an option", {"ostrum", "--device", "/dev/hidraw3", "/tmp/a b.mqk"},
         std::nullopt, "/tmp/a b.mqk"},
        {"two files", {"ostrum", "one.mqk", "two.mqk"}, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app::StartOptions options;
        EXPECT_EQ(parse(c.words, options), c.exitStatus);
        EXPECT_EQ(options.chaseFile, c.chaseFile);
    }
}

class ChaseFileArgumentTest : public testing_support::BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        plugInterface(dmx::kKp30ProductId);
    }

    // A member of the fixture, so it outlasts every Application whose tick timer is tied to it.
    console_testing::TickTimerWatch consoleTick_;
};

// `answer` is the button clicked in the message, while `title` and `totalSteps` are read from the
// console just before it is closed. A file that fails to load still leaves a console open, with
// its plain title and 0 steps.
struct OpeningCase {
    const char* name;
    std::string file;
    const char* message;  // the message shown over the console, or nothing
    QMessageBox::StandardButton answer;
    const char* title;
    const char* totalSteps;
};

TEST_F(ChaseFileArgumentTest, TheConsoleOpensWithTheFileLoadedAsOpenWouldLoadIt) {
    const TemporaryFolder folder;
    using console::ChasePage;
    // Three pages in the file must show up as a total of 3 steps in the console.
    const std::string show =
        folder.write("show.mqk", console::encodeChaseFile({9, 10, {ChasePage{}, ChasePage{}, ChasePage{}}}));
    const std::string shortFile = folder.write("short.mqk", sim::Bytes(10, 1));
    std::vector<std::uint8_t> picture = console::encodeChaseFile({0, 0, {ChasePage{}}});
    // Only the first byte is spoiled, so the file keeps a chase's length and brings up the
    // question instead of the message about a short file. Answered with Yes, it loads its one
    // page, and the title shows the name with the extension .mqk.
    picture[0] = 0x89;
    const std::string foreign = folder.write("picture.png", picture);
    const std::string missing = (folder.path() / "gone.mqk").string();
    const OpeningCase cases[] = {
        {"a chase file", show, nullptr, QMessageBox::NoButton, "DMX Console V1.1 - show.mqk", "3"},
        {"a file too short", shortFile,
         "Could not open the chase file \"%1\": the file is shorter than a chase with its step "
         "count.",
         QMessageBox::Ok, "DMX512 V1.0", "0"},
        {"a missing file", missing,
         "Could not open the chase file \"%1\": No such file or directory.", QMessageBox::Ok,
         "DMX512 V1.0", "0"},
        {"another kind of file, opened anyway", foreign,
         "\"%1\" does not look like a chase file. Open it anyway?", QMessageBox::Yes,
         "DMX Console V1.1 - picture.mqk", "1"},
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.name);
        interface_.close();
        app::Application app;
        app.setConsoleTickStarter(console_testing::watchedTickTimer(consoleTick_));
        app.setChaseFile(c.file);
        // The menu may come up for the driver before or after the console
        // over it, so every window is answered by what it is.
        ModalDriver driver;
        std::vector<QString> answered;  // the message and the console, in order
        QString title;
        QString totalSteps;
        // Sorts windows by what they are: the "find device" box is confirmed without being
        // recorded, another message box is recorded and answered as the case says, and the main
        // menu is left alone. What remains is the console, which is read before it is closed.
        const auto answer = [&](QWidget* window) {
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                if (box->text().startsWith(QStringLiteral("find device"))) {
                    clickOk(box);
                    return;
                }
                answered.push_back(box->text());
                box->button(c.answer)->click();
            } else if (window->windowTitle() != QStringLiteral("Ostrum V1.0")) {
                answered.push_back(QStringLiteral("console"));
                title = window->windowTitle();
                totalSteps = testing_support::textOf(window, console::kTotalSteps);
                testing_support::closeDialog(window);
                // The console's parent is the main menu. Its close is queued so that it runs from
                // the event loop after this step has returned, and then run() can end.
                QMetaObject::invokeMethod(window->parentWidget(), &QWidget::close,
                                          Qt::QueuedConnection);
            }
        };
        // Four windows at most: the device box, the main menu, a message and the console. The
        // first case has no message and leaves one step unused.
        for (int window = 0; window < 4; ++window) {
            driver.then(answer);
        }
        app.run();

        EXPECT_EQ(driver.unexpected(), 0U);
        std::vector<QString> expected;
        if (c.message != nullptr) {
            expected.push_back(QString::fromLatin1(c.message).arg(QString::fromStdString(c.file)));
        }
        // The console comes last in the record even when a message lies over it, since it is
        // recorded only when the driver gets to answer it.
        expected.push_back(QStringLiteral("console"));
        EXPECT_EQ(answered, expected);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(totalSteps, c.totalSteps);
    }
}

}  // namespace
