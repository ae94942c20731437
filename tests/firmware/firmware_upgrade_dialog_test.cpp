// The firmware upgrade dialog: its controls, what it puts on the line as the
// technician opens, upgrades, changes the speed and closes, and the messages
// it shows. The 35 ms ticks come from a source the tests fire.
#include "firmware/firmware_upgrade_dialog.h"

#include <sys/stat.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "firmware/firmware_upgrade_ids.h"
#include "tests/firmware/firmware_dialog_fixture.h"
#include "tests/firmware/firmware_files.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/file_permissions.h"
#include "tests/support/modal_driver.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_ticks.h"
#include "tests/support/widget_lookup.h"
#include "ui/fixed_layout_dialog.h"

namespace {

using firmware_test::block;
using firmware_test::Bytes;
using firmware_test::firmwareFile;
using firmware_test::patternedData;
using firmware_test::slotsOnLine;
using firmware_test::summaries;
using testing_support::accessibleName;
using testing_support::clickOk;
using testing_support::hex;
using testing_support::ModalDriver;
using Mode = sim::VirtualDmxInterface::Mode;
using Summaries = std::vector<std::string>;

// In both reports the last byte is the low byte of the sum of the seven before it: here 01 + 55
// gives 56.
const char* const kStandBy = "01 55 00 00 00 00 00 56";
const char* const kUpgradeMode = "01 A5 F9 06 2F 02 00 D6";
// Bounds the wait for the finish message, so a transfer that never ends fails the test instead of
// hanging it.
constexpr int kTickLimit = 100000;

QString accessibleDescription(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

using FirmwareUpgradeDialogTest = firmware_test::FirmwareDialogTest;

TEST_F(FirmwareUpgradeDialogTest, OpensWithItsControlsAndTheIdleFrameOnTheLine) {
    EXPECT_EQ(dialog_->windowTitle(), "Firmware Upgrade V1.0");
    EXPECT_FALSE(dialog_->windowIcon().isNull());
    EXPECT_EQ(control<QPushButton>(firmware::kOpen)->text(), "Open");
    EXPECT_EQ(control<QPushButton>(firmware::kUpgrade)->text(), "Upgrade");
    EXPECT_TRUE(pathEdit()->text().isEmpty());
    EXPECT_FALSE(pathEdit()->isReadOnly());
    EXPECT_TRUE(progressBar()->isHidden());
    EXPECT_EQ(slider()->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider()->minimum(), 1);
    EXPECT_EQ(slider()->maximum(), 100);
    // The label runs against the slider: it shows 101 less the value, so 1 reads 100 and 100 reads
    // 1.
    EXPECT_EQ(slider()->value(), 1);
    auto* value = control<QLabel>(firmware::kSpeedValue);
    EXPECT_EQ(value->text(), "100");
    const QList<QLabel*> labels = dialog_->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* label) { return label->text() == "Speed"; }));

    EXPECT_EQ(accessibleName(control<QPushButton>(firmware::kOpen)), "Open");
    EXPECT_EQ(accessibleName(control<QPushButton>(firmware::kUpgrade)), "Upgrade");
    EXPECT_EQ(accessibleName(pathEdit()), "Firmware File");
    EXPECT_EQ(accessibleName(progressBar()), "Progress");
    EXPECT_EQ(accessibleName(slider()), "Speed");
    EXPECT_EQ(accessibleName(value), "100");
    EXPECT_EQ(accessibleDescription(value), "Speed");

    EXPECT_TRUE(timerRunningAtOpen_);
    EXPECT_EQ(timerInterval_, 35);
    const std::vector<Bytes> sent = device_->sentReports();
    // One mode report, then the four page reports of the idle frame. A wrong count has to stop the
    // test, as sent[0] is read next.
    ASSERT_EQ(sent.size(), 5U);
    EXPECT_EQ(hex(sent[0]), kUpgradeMode);
    EXPECT_EQ(device_->mode(), Mode::Transmit);

    tick(2);
    const auto onLine = slotsOnLine(*device_);
    EXPECT_EQ(summaries(onLine), Summaries{"idle x2"});
    EXPECT_EQ(onLine[0].frame, firmware_test::idleFrame());
}

TEST_F(FirmwareUpgradeDialogTest, OpenPutsTheChosenPathInTheBoxAndCancelLeavesIt) {
    pathEdit()->setText("/earlier/choice.mqv");
    struct Case {
        const char* name;
        QString chosen;
        QString inTheBox;
    };
    const Case cases[] = {
        {"cancelled", QString(), "/earlier/choice.mqv"},
        // The file dialog answers with forward slashes everywhere; the box
        // shows the path as the system writes it.
#ifdef _WIN32
        {"chosen", "/fixtures/spot 250/v2.ekl", "\\fixtures\\spot 250\\v2.ekl"},
        {"chosen on a drive", "C:/users/tech/spot 250/v2.ekl", "C:\\users\\tech\\spot 250\\v2.ekl"},
#else
        {"chosen", "/fixtures/spot 250/v2.ekl", "/fixtures/spot 250/v2.ekl"},
        {"chosen with a backslash in a name", "/fixtures/spot\\250.ekl", "/fixtures/spot\\250.ekl"},
#endif
    };
    forgetTheLine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog_->setFileChooser([&c](QWidget* parent) {
            EXPECT_NE(parent, nullptr);
            return c.chosen;
        });
        QTest::mouseClick(control<QPushButton>(firmware::kOpen), Qt::LeftButton);
        EXPECT_EQ(pathEdit()->text(), c.inTheBox);
    }
    EXPECT_TRUE(device_->sentReports().empty()) << "nothing is read or sent on Open";
}

TEST_F(FirmwareUpgradeDialogTest, OpenShowsAFileDialogForFirmwareFiles) {
#ifdef __SANITIZE_THREAD__
    // The file dialog's model reads the folder on a thread of Qt's own, and Qt
    // is not built with ThreadSanitizer, so its locking cannot be seen.
    GTEST_SKIP() << "Qt's file system model under ThreadSanitizer";
#endif
    ModalDriver driver;
    driver.then([](QWidget* shown) {
        auto* chooser = qobject_cast<QFileDialog*>(shown);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->nameFilters(), QStringList{"Lighting Firmware Files (*.ekl *.mqv)"});
        EXPECT_EQ(chooser->defaultSuffix(), "mqv");
        EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptOpen);
        chooser->reject();
    });
    QTest::mouseClick(control<QPushButton>(firmware::kOpen), Qt::LeftButton);
    EXPECT_EQ(driver.seen().size(), 1U);
    EXPECT_TRUE(pathEdit()->text().isEmpty());
}

TEST_F(FirmwareUpgradeDialogTest, UpgradeSendsTheTypedFileThenShowsTheFinishOverTheIdleFrame) {
    // These 1010 data bytes make five frames: 512 bytes, 488 bytes and an end frame, then 10 bytes
    // and an end frame.
    const QString path =
        file("spot.mqv", firmwareFile({block(0x01, 0x01, 512, patternedData(1000)),
                                       block(0x02, 0x02, 512, patternedData(10))}));
    QTest::keyClicks(pathEdit(), path);
    forgetTheLine();
    QTest::mouseClick(control<QPushButton>(firmware::kUpgrade), Qt::LeftButton);
    EXPECT_TRUE(progressBar()->isVisible());
    // The press itself loads the first frame, before any tick, so the bar already counts its 512
    // bytes.
    EXPECT_EQ(progressText(), "512/1010");

    std::vector<std::string> progressAtEachLoad;
    std::size_t reportsBefore = 0;
    int ticks = 0;
    ModalDriver driver;
    // Runs inside the tick(1) that brings up the message, so the two ticks fired in here are not
    // counted in `ticks`.
    driver.then([&](QWidget* box) {
        // The idle frame is loaded before the message shows, and ticks that
        // come meanwhile only send it again.
        EXPECT_TRUE(progressBar()->isVisible());
        EXPECT_EQ(progressText(), "1010/1010");
        const auto image = device_->frameImage();
        EXPECT_EQ(Bytes(image.begin(), image.begin() + 559), firmware_test::idleFrame());
        EXPECT_EQ(ticks_.fire(2), 2) << "the ticks go on while the box is open";
        clickOk(box);
    });
    for (ticks = 1; ticks < kTickLimit && driver.seen().empty(); ++ticks) {
        reportsBefore = device_->sentReports().size();
        tick(1);
        // Four new reports are the four pages of one frame, which tells a loading tick from the
        // others. The last load, that of the idle frame, is left out because the message has come
        // by then.
        const bool loadedAFrame = device_->sentReports().size() - reportsBefore == 4;
        if (loadedAFrame && driver.seen().empty()) {
            progressAtEachLoad.push_back(progressText());
        }
    }
    ASSERT_EQ(driver.seen().size(), 1U);
    EXPECT_EQ(driver.seen()[0].text, "    Firmware upgrade finish!");
    // At the fastest speed the first frame of a block has a slot of 86 ticks and each later one 5,
    // which makes 187. The loop adds one more after the tick that brought the message, hence ticks
    // - 1.
    EXPECT_EQ(ticks - 1, 86 + 5 + 5 + 86 + 5);
    EXPECT_EQ(progressAtEachLoad,
              (std::vector<std::string>{"1000/1010", "1000/1010", "1010/1010", "1010/1010"}));
    EXPECT_TRUE(progressBar()->isHidden()) << "hidden once the message is closed";
    // Three ticks of each transfer slot start nothing: two after the load, and the one that loads
    // the next frame. So 86 ticks give x83 and 5 give x2. The idle frame's two starts are the
    // ticks fired while the box was open.
    EXPECT_EQ(summaries(slotsOnLine(*device_)),
              (Summaries{"data 01.01 @0 n512 x83", "data 01.01 @512 n488 x2", "end 01.01 L1000 x2",
                         "data 02.02 @0 n10 x83", "end 02.02 L10 x2", "idle x2"}));
}

TEST_F(FirmwareUpgradeDialogTest, AFileWithoutDataKeepsADeterminateProgressBar) {
    EXPECT_EQ(upgrade(file("empty.mqv", firmwareFile({block(0x01, 0x01, 512, {})}))), std::nullopt);
    EXPECT_TRUE(progressBar()->isVisible());
    EXPECT_GT(progressBar()->maximum(), progressBar()->minimum()) << "0 to 0 shows as busy";
    EXPECT_EQ(progressBar()->value(), progressBar()->maximum());
}

// Path and message are functions because the folder exists only once a test runs. The message is
// given the path, since an open error quotes it.
struct RefusedCase {
    const char* name;
    std::function<QString(const testing_support::TemporaryFolder&)> path;
    std::function<QString(const QString& path)> message;
};

QString formatError(const char* why) {
    return QStringLiteral("Upgrade file format error!\n") + QString::fromLatin1(why);
}

QString openError(const QString& path, const char* systemSaid) {
    return "\"" + path + "\" open error!\n" + QString::fromLatin1(systemSaid);
}

QString written(const testing_support::TemporaryFolder& folder, const Bytes& bytes) {
    return QString::fromStdString(folder.write("firmware.mqv", bytes));
}

// Goes through writeFile() so that the zero bytes after a malformed file's own bytes are written
// too; the other overload would leave them out.
QString written(const testing_support::TemporaryFolder& folder,
                const firmware_test::MalformedFile& malformed) {
    return QString::fromStdString(firmware_test::writeFile(folder, "firmware.mqv", malformed));
}

std::vector<RefusedCase> refusedFiles() {
    std::vector<RefusedCase> cases = {
        {"empty path", [](const auto&) { return QString(); },
         [](const QString&) { return QStringLiteral("Upgrade file no specify!"); }},
        {"missing file",
         [](const auto& f) { return QString::fromStdString((f.path() / "gone.mqv").string()); },
         [](const QString& p) { return openError(p, "No such file or directory"); }},
        {"a folder", [](const auto& f) { return QString::fromStdString(f.path().string()); },
         [](const QString& p) { return openError(p, "Is a directory"); }},
    };
    for (const firmware_test::MalformedFile& malformed : firmware_test::malformedFiles()) {
        cases.push_back({malformed.name,
                         [malformed](const testing_support::TemporaryFolder& f) {
                             return written(f, malformed);
                         },
                         [why = malformed.reason](const QString&) { return formatError(why); }});
    }
    return cases;
}

TEST_F(FirmwareUpgradeDialogTest, RefusedFilesSayWhyAndSendNothing) {
    for (const RefusedCase& c : refusedFiles()) {
        SCOPED_TRACE(c.name);
        const QString path = c.path(folder_);
        forgetTheLine();
        EXPECT_EQ(upgrade(path), c.message(path));
        EXPECT_TRUE(device_->sentReports().empty());
        EXPECT_TRUE(progressBar()->isHidden());
        // Nothing was loaded since the records were cleared, so there is no slot to sum up. Each
        // of the three ticks still puts a frame on the line, the idle one loaded at opening.
        tick(3);
        EXPECT_EQ(summaries(slotsOnLine(*device_)), Summaries{}) << "the idle frame stays";
        EXPECT_EQ(device_->frames().size(), 3U);
    }
}

TEST_F(FirmwareUpgradeDialogTest, AFileWithoutReadPermissionSaysSo) {
    const QString path = file("locked.mqv", firmwareFile({block(0x01, 0x01, 512, {})}));
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0), 0);
    forgetTheLine();
    {
        // Mode bits do not stop a process running as root, which is why the press is made under
        // this guard. The guard ends with the block.
        const testing_support::FilePermissionsEnforced asAnOrdinaryUser;
        EXPECT_EQ(upgrade(path), openError(path, "Permission denied"));
    }
    EXPECT_TRUE(device_->sentReports().empty());
}

TEST_F(FirmwareUpgradeDialogTest, UpgradeDuringATransferRestartsOnlyWithAnAcceptedFile) {
    const QString running =
        file("running.mqv", firmwareFile({block(0x01, 0x01, 512, patternedData(2000))}));
    const QString next =
        file("next.mqv", firmwareFile({block(0x09, 0x09, 100, patternedData(150))}));
    struct Case {
        const char* name;
        QString path;
        std::optional<QString> message;
        std::string progressAfterThePress;
        std::string firstFrameLoadedAfter;
    };
    const Case cases[] = {
        {"accepted file", next, std::nullopt, "100/150", "data 09.09 @0 n100 x6"},
        {"malformed file", written(folder_, firmwareFile({})),
         formatError("The file holds no block after its 41-byte head."), "1024/2000",
         "data 01.01 @1024 n512 x2"},
        {"missing file", QString::fromStdString((folder_.path() / "gone.mqv").string()),
         openError(QString::fromStdString((folder_.path() / "gone.mqv").string()),
                   "No such file or directory"),
         "1024/2000", "data 01.01 @1024 n512 x2"},
        {"empty path", QString(), QStringLiteral("Upgrade file no specify!"), "1024/2000",
         "data 01.01 @1024 n512 x2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(upgrade(running), std::nullopt);
        tick(86 + 2);  // into the second frame's slot
        forgetTheLine();
        EXPECT_EQ(upgrade(c.path), c.message);
        EXPECT_EQ(device_->sentReports().size(), c.message ? 0U : 4U);
        EXPECT_TRUE(progressBar()->isVisible());
        EXPECT_EQ(progressText(), c.progressAfterThePress);
        tick(8);
        const Summaries line = summaries(slotsOnLine(*device_));
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line[0], c.firstFrameLoadedAfter);
    }
}

TEST_F(FirmwareUpgradeDialogTest, SliderShowsTheSpeedAndSetsTheSlots) {
    struct Move {
        const char* name;
        std::function<void(QSlider*)> move;
        const char* shown;
    };
    // Each move begins where the last one left the slider. The page step goes from 1 to 11, which
    // shows as 101 - 11 = 90.
    const Move moves[] = {
        {"to the right end", [](QSlider* s) { s->triggerAction(QSlider::SliderToMaximum); }, "1"},
        {"to the left end", [](QSlider* s) { s->triggerAction(QSlider::SliderToMinimum); }, "100"},
        {"a page step", [](QSlider* s) { s->triggerAction(QSlider::SliderPageStepAdd); }, "90"},
        {"through the accessibility bus",
         [](QSlider* s) {
             QAccessible::queryAccessibleInterface(s)->valueInterface()->setCurrentValue(50);
         },
         "51"},
    };
    forgetTheLine();
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        m.move(slider());
        EXPECT_EQ(control<QLabel>(firmware::kSpeedValue)->text(), m.shown);
    }
    EXPECT_TRUE(device_->sentReports().empty());

    // Slowest: 104-tick slots; back to fastest during the end frame's slot cuts
    // it to 5 ticks from there.
    slider()->triggerAction(QSlider::SliderToMaximum);
    ASSERT_EQ(upgrade(file("f.mqv", firmwareFile({block(0x01, 0x01, 512, patternedData(1000))}))),
              std::nullopt);
    // The first frame keeps its 86 ticks at the slowest speed too. The next 104 cover the second
    // frame, and 10 reach into the end frame's slot.
    tick(86 + 104 + 10);
    slider()->triggerAction(QSlider::SliderToMinimum);
    ModalDriver driver;
    driver.then(clickOk);
    // The end frame's slot comes to 10 + 5 = 15 ticks, three of them without a start, hence x12.
    // The idle frame is loaded by the last tick and not yet started, hence x0.
    tick(5);
    EXPECT_EQ(driver.seen().size(), 1U);
    EXPECT_EQ(summaries(slotsOnLine(*device_)),
              (Summaries{"data 01.01 @0 n512 x83", "data 01.01 @512 n488 x101",
                         "end 01.01 L1000 x12", "idle x0"}));
}

TEST_F(FirmwareUpgradeDialogTest, ClosingSendsStandByOnceAndNoMessage) {
    struct Case {
        const char* name;
        bool transferRunning;
        std::function<void(QDialog*)> close;
    };
    const Case cases[] = {
        {"Esc while idle", false, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close box during a transfer", true, [](QDialog* d) { d->close(); }},
        {"Esc during a transfer", true, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!dialog_) {
            openDialog();
        }
        if (c.transferRunning) {
            ASSERT_EQ(
                upgrade(file("f.mqv", firmwareFile({block(0x01, 0x01, 512, patternedData(5000))}))),
                std::nullopt);
            // Later frames are loaded at ticks 86, 91 and 96, so the fourth of ten data frames is
            // on the line when the dialog closes.
            tick(100);
        }
        // Drops the reports of the opening and of the transfer, so that what is left comes from
        // closing.
        forgetTheLine();
        ModalDriver driver;
        c.close(dialog_.get());
        EXPECT_FALSE(dialog_->isVisible());
        // Destroyed before the reports are read, so a second stand-by sent on destruction would
        // show up in the list.
        dialog_.reset();
        EXPECT_TRUE(driver.seen().empty());
        EXPECT_EQ(testing_support::hexEach(device_->sentReports()),
                  std::vector<std::string>{kStandBy});
        EXPECT_EQ(device_->mode(), Mode::StandBy);
    }
}

}  // namespace
