// The console dialog as a technician and the fixtures see it: its controls,
// texts and enabled states, what reaches the interface and the DMX line, and
// the chase files on disk. The tick is run by hand through the function the
// dialog registered as its timer's tick.
#include "console/console_dialog.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/chase_file.h"
#include "console/console_ids.h"
#include "dmx/universe.h"
#include "tests/console/console_fixture.h"
#include "tests/support/file_permissions.h"
#include "tests/support/modal_driver.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/widget_lookup.h"
#include "ui/fixed_layout_dialog.h"

namespace {

using console_testing::ConsoleTest;
using testing_support::clickOk;
using testing_support::closeDialog;
using testing_support::FilePermissionsEnforced;
using testing_support::ModalDriver;
using testing_support::TemporaryFolder;

using console::kAdd;
using console::kAll;
using console::kClean;
using console::kCopy;
using console::kDelete;
using console::kFadeTime;
using console::kFadeTimeText;
using console::kInsert;
using console::kOpen;
using console::kPaste;
using console::kRun;
using console::kSave;
using console::kSpeed;
using console::kSpeedText;
using console::kStandAlone;
using console::kStepNumber;
using console::kStepSelector;
using console::kTotalSteps;
// Offset of the first channel on the faders: column k shows channel kBank's value + k + 1, so with
// the bar at 130, column 12 is channel 143. Its range ends at 480, where the 32 columns reach
// channel 512.
constexpr int kBank = console::kFaderBank;

// Reads what assistive technology would be told about a widget. A widget without an accessible
// interface gives a null string, so a comparison with the expected text fails in the test instead
// of crashing it.
QString accessibleText(QWidget* widget, QAccessible::Text kind) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible == nullptr ? QString() : accessible->text(kind);
}

// The four page reports of a universe with its 512 channels at `value`.
std::vector<std::string> pageReportsAll(std::uint8_t value) {
    // The braces zero the whole buffer first; fill_n then sets the kChannelCount channels from its
    // beginning and leaves whatever else the buffer holds at zero.
    dmx::UniverseBuffer universe{};
    std::fill_n(universe.begin(), dmx::kChannelCount, value);
    return testing_support::pageReports(universe);
}

// What a console sends as it opens: its transmit mode of 512 channels, then
// the four zero pages.
std::vector<std::string> consoleOpening() {
    // The mode report carries 512 as 00 02, low byte first, and ends in the low byte of the sum of
    // the bytes before it: 01 + A5 + 02 = A8.
    std::vector<std::string> reports{"01 A5 00 00 00 02 00 A8"};
    const std::vector<std::string> pages = pageReportsAll(0);
    reports.insert(reports.end(), pages.begin(), pages.end());
    return reports;
}

// Holds one open console and the tick function it registered. A test acts on the controls, then
// looks in three places: the controls themselves, the reports the device received, and the last
// DMX frame after runTick(). Calling openConsole() again within a test shows what outlives a
// console.
class ConsoleDialogTest : public ConsoleTest {
protected:
    // The base goes first, because openConsole() builds the dialog on the interface and storage of
    // the fixture beneath and clears the records of its device.
    void SetUp() override {
        ConsoleTest::SetUp();
        openConsole();
    }
    // The dialog goes before the fixture beneath it is torn down: its destructor still sends a
    // stand-by report through the interface it was given.
    void TearDown() override {
        dialog_.reset();
        ConsoleTest::TearDown();
    }

    // A new console, as the main menu opens it; the tick is left to the test.
    void openConsole() {
        // The old console is destroyed before the records are cleared, so its stand-by report does
        // not show up among those of the new one. Assigning the new dialog straight over the old
        // would also let both exist for a moment.
        dialog_.reset();
        device_->clearRecords();
        dialog_ = std::make_unique<console::ConsoleDialog>(interface_, storage_);
        // Set before show(), since the tick has been registered by the time show() returns. The
        // period is checked here, on each opening.
        dialog_->setTickTimerStarter(
            [this](std::chrono::milliseconds period, std::function<void()> tick) {
                // Tick counts in these tests turn into time through this period: 40 ticks make one
                // second.
                EXPECT_EQ(period, std::chrono::milliseconds(25));
                // Keeps the tick for runTick(). The null timer returned below means that no thread
                // calls it, so ticks happen exactly when a test asks for them and the counts are
                // repeatable.
                tick_ = std::move(tick);
                return std::unique_ptr<console::PeriodicTimer>();
            });
        dialog_->show();
    }

    // Hands Save and Open this file instead of asking in a file dialog.
    void chooseFile(const std::filesystem::path& file) {
        // The path is captured by value, so the chooser may outlive the argument. It gives the
        // same file for Save and for Open until it is replaced, and it belongs to the current
        // dialog: after openConsole() it has to be set again.
        dialog_->setFileChooser([file](QWidget*, QFileDialog::AcceptMode) {
            return QString::fromStdString(file.string());
        });
    }

    // The tick the dialog started, `count` times, and then what it handed to
    // the dialog's thread.
    void runTick(int count = 1) {
        // A fatal failure here leaves runTick() but not the test that called it. The function
        // belongs to the dialog that registered it, so that dialog must still exist.
        ASSERT_TRUE(tick_);
        for (int i = 0; i < count; ++i) {
            tick_();
        }
        // Events are handled once, after all the ticks. A label that follows the tick is therefore
        // up to date when runTick() returns, but a test that wants to see it after each tick has
        // to call runTick() once per tick, as the Run test does.
        QCoreApplication::processEvents();
    }

    template <typename Control>
    Control* control(int id) const {
        return testing_support::control<Control>(*dialog_, id);
    }
    QPushButton* button(int id) const { return control<QPushButton>(id); }
    QString labelText(int id) const { return control<QLabel>(id)->text(); }
    // Columns count from 0 to 31 and stay the same widgets while the bank moves; the channel
    // behind them changes.
    QSlider* fader(int column) const { return control<QSlider>(console::faderId(column)); }
    QLineEdit* valueBox(int column) const {
        return control<QLineEdit>(console::valueBoxId(column));
    }
    QLabel* channelLabel(int column) const {
        return control<QLabel>(console::channelLabelId(column));
    }
    QScrollBar* bank() const { return control<QScrollBar>(kBank); }
    QScrollBar* stepSelector() const { return control<QScrollBar>(kStepSelector); }

    void click(int id) { testing_support::click(*dialog_, id); }

    // Sets the 32 channels the bank shows at offset 0, by the faders.
    void compose(int value) {
        // Each fader that changes acts as if the user had moved it. A slider already at the value
        // emits no change. With the bank at 0 these are channels 1 to 32, all of them chase
        // channels, so composing sends nothing until the next tick.
        for (int k = 0; k < 32; ++k) {
            fader(k)->setValue(value);
        }
    }
    // Steps count from 0 here, one less than the Step Number label shows. The position just past
    // the last recorded step is the end slot, where a new step is composed. Choosing the position
    // the selector already has emits no change.
    void select(int step) { stepSelector()->setValue(step); }

    std::vector<std::string> sentReports() const {
        return testing_support::hexEach(device_->sentReports());
    }

    // Collects the states into one map, so that a single comparison covers them all and a failure
    // prints the whole set side by side.
    std::map<int, bool> enabledStates(const std::vector<int>& ids) const {
        std::map<int, bool> states;
        for (int id : ids) {
            states[id] = control<QWidget>(id)->isEnabled();
        }
        return states;
    }

    // Replaced by openConsole(); a test may reset it early to look at what destruction does.
    std::unique_ptr<console::ConsoleDialog> dialog_;
    // Set from within the dialog's timer starter and overwritten by the next console.
    std::function<void()> tick_;
};

// Pins the state of a console on fresh storage: no steps, an empty clipboard, speed and fade time
// 0. That is why Delete, Insert, Run, Save and Paste start disabled, while Copy and Add can work
// on the zero faders.
TEST_F(ConsoleDialogTest, OpensWithTheTemplateControlsAndFourZeroPagesSent) {
    EXPECT_EQ(dialog_->windowTitle(), "DMX512 V1.0");
    EXPECT_TRUE(tick_);
    EXPECT_FALSE(dialog_->windowIcon().isNull());
    EXPECT_EQ(sentReports(), consoleOpening());

    const struct {
        int id;
        const char* text;
        bool enabled;
    } buttons[] = {
        {kStandAlone, "Stand Alone", true},
        {kClean, "Clean", true},
        {kAll, "All", true},
        {kAdd, "Add", true},
        {kDelete, "Delete", false},
        {kInsert, "Insert", false},
        {kCopy, "Copy", true},
        {kRun, "Run", false},
        {kPaste, "Paste", false},
        {kOpen, "Open", true},
        {kSave, "Save", false},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.id);
        EXPECT_EQ(button(b.id)->text(), b.text);
        EXPECT_EQ(button(b.id)->isEnabled(), b.enabled);
        EXPECT_EQ(accessibleText(button(b.id), QAccessible::Name), b.text);
    }
    // Speed 0 already reads 0.1 seconds, as a step then plays 3 ticks of 25 ms, 75 ms rounded to
    // the nearest tenth. Fade time 0 is no fade and reads 0.0.
    const struct {
        int id;
        const char* text;
        const char* description;
    } labels[] = {
        {kTotalSteps, "0", "Total Step"},
        {kStepNumber, "1", "Step Number"},
        {kSpeedText, "0'0.1\"", "Speed"},
        {kFadeTimeText, "0'0.0\"", "Fade Time"},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.id);
        EXPECT_EQ(labelText(l.id), l.text);
        EXPECT_EQ(accessibleText(control<QLabel>(l.id), QAccessible::Description), l.description);
    }
    for (int k = 0; k < 32; ++k) {
        SCOPED_TRACE(k);
        const QString channel = QString::number(k + 1);
        EXPECT_EQ(fader(k)->value(), 0);
        EXPECT_EQ(fader(k)->maximum(), 255);
        EXPECT_EQ(fader(k)->orientation(), Qt::Vertical);
        EXPECT_TRUE(fader(k)->isEnabled());
        EXPECT_EQ(accessibleText(fader(k), QAccessible::Name), "Channel " + channel);
        EXPECT_EQ(valueBox(k)->text(), "0");
        EXPECT_TRUE(valueBox(k)->isReadOnly());
        EXPECT_EQ(valueBox(k)->alignment(), Qt::AlignCenter);
        EXPECT_EQ(accessibleText(valueBox(k), QAccessible::Name), "Channel " + channel + " value");
        EXPECT_EQ(channelLabel(k)->text(), channel);
    }
    // The step selector is disabled with maximum 0 because there is no step to choose. The bank
    // ends at 512 - 32 = 480. Speed ends at 5999, which is 12001 ticks or 5 minutes, and Fade Time
    // at 6000 tenths, or 10 minutes.
    const struct {
        int id;
        int maximum;
        bool enabled;
        const char* name;
    } sliders[] = {
        {kBank, 480, true, "Fader Bank"},
        {kStepSelector, 0, false, "Step Number"},
        {kSpeed, 5999, true, "Speed"},
        {kFadeTime, 6000, true, "Fade Time"},
    };
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.id);
        auto* slider = control<QAbstractSlider>(s.id);
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), s.maximum);
        EXPECT_EQ(slider->value(), 0);
        EXPECT_EQ(slider->isEnabled(), s.enabled);
        EXPECT_EQ(accessibleText(slider, QAccessible::Name), s.name);
        EXPECT_TRUE(slider->focusPolicy() & Qt::TabFocus) << "reachable from the keyboard";
    }
    // No trackbar or scroll bar hides in the dialog: each one drives something.
    for (const QAbstractSlider* slider : dialog_->findChildren<QAbstractSlider*>()) {
        EXPECT_TRUE(slider->isVisible()) << slider->objectName().toStdString();
    }
    EXPECT_EQ(bank()->pageStep(), 10);
    EXPECT_EQ(control<QSlider>(kSpeed)->pageStep(), 10);
    EXPECT_EQ(control<QSlider>(kFadeTime)->pageStep(), 10);
}

// One lit channel serves as a marker. Paging has to move its value to the right column, rename the
// channels for the eye and for assistive technology, and send nothing, even though the faders
// themselves change value.
TEST_F(ConsoleDialogTest, PagingShowsTheChannelsAtTheNewOffsetAndSendsNothing) {
    // Channel 131 at 99, everything else 0.
    bank()->setValue(130);
    // Column 0 at offset 130 is channel 131.
    fader(0)->setValue(99);
    // Single steps move by 1 and pages by 10, both stopping at the ends: 5 - 10 gives 0 and 475 +
    // 10 gives 480. Paging left from 125 is the case that has the marker in view: it moves from
    // column 5 to column 15.
    const struct {
        const char* name;
        int from;
        QAbstractSlider::SliderAction action;
        int to;
    } cases[] = {
        {"line left at 0", 0, QAbstractSlider::SliderSingleStepSub, 0},
        {"line right at 0", 0, QAbstractSlider::SliderSingleStepAdd, 1},
        {"line right at 480", 480, QAbstractSlider::SliderSingleStepAdd, 480},
        {"page right at 480", 480, QAbstractSlider::SliderPageStepAdd, 480},
        {"page left at 5", 5, QAbstractSlider::SliderPageStepSub, 0},
        {"page right at 475", 475, QAbstractSlider::SliderPageStepAdd, 480},
        {"page left at 125", 125, QAbstractSlider::SliderPageStepSub, 115},
        {"to the left end", 300, QAbstractSlider::SliderToMinimum, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bank()->setValue(c.from);
        // Cleared after the bar has been put at its starting offset, so the check at the end of
        // the case covers the action alone.
        device_->clearRecords();
        bank()->triggerAction(c.action);
        EXPECT_EQ(bank()->value(), c.to);
        for (int k = 0; k < 32; ++k) {
            // The marker is in view when 131 lies between c.to + 1 and c.to + 32. At offset 115
            // that is k = 15; at offsets 0, 1 and 480 all 32 columns must read 0.
            const int channel = c.to + k + 1;
            const QString expected = channel == 131 ? "99" : "0";
            ASSERT_EQ(channelLabel(k)->text(), QString::number(channel)) << k;
            ASSERT_EQ(valueBox(k)->text(), expected) << k;
            ASSERT_EQ(fader(k)->value(), expected.toInt()) << k;
            ASSERT_EQ(accessibleText(fader(k), QAccessible::Name),
                      QStringLiteral("Channel %1").arg(channel));
            ASSERT_EQ(accessibleText(valueBox(k), QAccessible::Name),
                      QStringLiteral("Channel %1 value").arg(channel));
        }
        EXPECT_TRUE(sentReports().empty());
    }
}

// Channels 1 to 142 belong to the chase and wait for the tick's page; channels from 143 on are
// live and go out in a report of their own as soon as the fader moves. Channels 131 and 143 lie on
// either side of that border within one bank.
TEST_F(ConsoleDialogTest, FadersSendLiveChannelsAtOnceAndChaseChannelsWithTheNextTick) {
    bank()->setValue(130);
    device_->clearRecords();
    fader(0)->setValue(255);  // channel 131
    EXPECT_EQ(valueBox(0)->text(), "255");
    EXPECT_TRUE(sentReports().empty());
    fader(12)->setValue(255);  // channel 143
    EXPECT_EQ(valueBox(12)->text(), "255");
    // 8E is 142, the zero-based number of channel 143, and FF the level. The last byte is the low
    // byte of the sum: 01 + AB + 8E + FF = 239 in hexadecimal, so 39.
    EXPECT_EQ(sentReports(), std::vector<std::string>{"01 AB 8E 00 FF 00 00 39"});

    // The tick's page adds the chase channel, while the live channel keeps its level in the same
    // frame. Frame slots count from 0, so channel 131 is slot 130; slot 129 shows that its
    // neighbour was left alone.
    runTick();
    EXPECT_EQ(lastFrameSlot(130), 255);
    EXPECT_EQ(lastFrameSlot(142), 255);
    EXPECT_EQ(lastFrameSlot(129), 0);
}

// Keys and accessible value changes must take the same path as a drag, down to the report on the
// wire. Each action names its widget by id and is followed by its own check.
TEST_F(ConsoleDialogTest, KeyboardAndAccessibilityMoveTheControlsAsADragDoes) {
    const auto key = [](int key) {
        return [key](QWidget* widget) { QTest::keyClick(widget, static_cast<Qt::Key>(key)); };
    };
    const auto setThroughAccessibility = [](int value) {
        return [value](QWidget* widget) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(accessible, nullptr);
            ASSERT_NE(accessible->valueInterface(), nullptr);
            accessible->valueInterface()->setCurrentValue(value);
        };
    };
    // One recorded step gives the selector two positions, 0 and the end slot 1, where it now
    // stands. Without it the selector would be disabled and the first two cases would have nothing
    // to move.
    click(kAdd);
    bank()->setValue(130);
    // The cases run in order on one dialog and build on each other. Key up takes the selector from
    // 1 to 0 and key down brings it back. With the bank at 130, fader 12 is the live channel 143,
    // going from 0 to 1 and then to 200, C8. The bank then moves to 131, so column 0 shows channel
    // 132.
    const struct {
        const char* name;
        int id;
        std::function<void(QWidget*)> act;
        std::function<void()> check;
    } cases[] = {
        {"step selector key up", kStepSelector, key(Qt::Key_Up),
         [&] {
             EXPECT_EQ(labelText(kStepNumber), "1");
             EXPECT_EQ(button(kAdd)->text(), "Overwrite");
         }},
        {"step selector key down", kStepSelector, key(Qt::Key_Down),
         [&] { EXPECT_EQ(labelText(kStepNumber), "2"); }},
        {"fader 12 key up", console::faderId(12), key(Qt::Key_Up),
         [&] { EXPECT_EQ(sentReports(), std::vector<std::string>{"01 AB 8E 00 01 00 00 3B"}); }},
        {"fader 12 through accessibility", console::faderId(12), setThroughAccessibility(200),
         [&] { EXPECT_EQ(sentReports(), std::vector<std::string>{"01 AB 8E 00 C8 00 00 02"}); }},
        {"bank key right", kBank, key(Qt::Key_Right),
         [&] { EXPECT_EQ(channelLabel(0)->text(), "132"); }},
        {"speed key right", kSpeed, key(Qt::Key_Right),
         [&] { EXPECT_EQ(labelText(kSpeedText), "0'0.1\""); }},
        {"fade time through accessibility", kFadeTime, setThroughAccessibility(10),
         [&] { EXPECT_EQ(labelText(kFadeTimeText), "0'1.0\""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each fader case expects exactly one report, so the reports of the case before must be
        // gone.
        device_->clearRecords();
        c.act(control<QWidget>(c.id));
        c.check();
    }
}

// Both commands reach all 512 channels, not just the 32 in view, and send them at once as four
// pages. The bank must stay where it was, with its faders following.
TEST_F(ConsoleDialogTest, CleanThenAllSendFourPagesEach) {
    bank()->setValue(200);
    device_->clearRecords();
    click(kClean);
    click(kAll);
    std::vector<std::string> cleanThenAll = pageReportsAll(0);
    const std::vector<std::string> all = pageReportsAll(255);
    cleanThenAll.insert(cleanThenAll.end(), all.begin(), all.end());
    // Eight reports in order, four of zeros and then four of 255, so neither command is merged
    // with the other or left to the tick.
    EXPECT_EQ(sentReports(), cleanThenAll);
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(fader(k)->value(), 255);
        EXPECT_EQ(valueBox(k)->text(), "255");
        // Offset 200 still shows channels 201 to 232.
        EXPECT_EQ(channelLabel(k)->text(), QString::number(201 + k));
    }
    // The chase page that the tick sends must agree with what All has set, or the first tick would
    // take the chase channels back to zero.
    runTick();
    EXPECT_EQ(lastFrameChaseChannels(), console_testing::pageOf(255));
}

// Step editing: what each scenario leaves on the controls, and then the
// chase channels of every slot, read back by selecting each in turn.
struct EditingCase {
    // Steps are slots counted from 0. The recorded ones come first and the end slot follows them,
    // holding the step being composed, so a chase of 3 steps has 4 slots to read back.
    const char* name;
    std::function<void()> act;
    int totalSteps;
    // As the label counts from 1, this is selectorPosition + 1 in each case.
    int stepNumber;
    const char* addText;
    // Lists the controls that matter to the case; others are not checked.
    std::map<int, bool> enabled;
    // The number of steps, which makes the end slot the last position. The exception is deleting
    // the only step: the selector is then disabled with its maximum at 1.
    int selectorMaximum;
    int selectorPosition;
    int faders;                   // the value the bank's faders show
    // Left empty where the slots are not read back.
    std::vector<int> slotValues;  // slot 0 up to the end slot
};

TEST_F(ConsoleDialogTest, EditingKeepsSlotsLabelsAndEnabledStatesInStep) {
    // After each Add the selector stands on the new end slot, whose faders still show the step
    // just recorded. That is why a chase of 10 reads back as {10, 10}.
    const auto add = [this](std::initializer_list<int> values) {
        for (int value : values) {
            compose(value);
            click(kAdd);
        }
    };
    // Levels run from 1 to 200 and start again, which keeps them within a fader's range. The 255th
    // Add has i = 254, so the faders end at 254 % 200 + 1 = 55.
    const auto addMany = [this](int count) {
        for (int i = 0; i < count; ++i) {
            compose(i % 200 + 1);
            click(kAdd);
        }
    };
    const EditingCase cases[] = {
        {"first Add",
         [&] { add({10}); },
         1,
         2,
         "Add",
         {{kAdd, true},
          {kDelete, false},
          {kInsert, false},
          {kPaste, false},
          {kSave, true},
          {kRun, true},
          {kStepSelector, true}},
         1,
         1,
         10,
         {10, 10}},
        {"composed step kept while another is selected",
         [&] {
             // The end slot keeps a composed step without Add: 20 is still there after a visit to
             // step 1, although just one step is recorded.
             add({10});
             compose(20);
             select(0);
             select(1);
         },
         1,
         2,
         "Add",
         {{kAdd, true}, {kDelete, false}, {kInsert, false}, {kStepSelector, true}},
         1,
         1,
         20,
         {10, 20}},
        {"last recorded step selected",
         [&] {
             // Selecting the last recorded step, not the end slot, turns Add into Overwrite and
             // enables Delete and Insert. The end slot still holds the 20 left from the last Add.
             add({10, 20});
             select(1);
         },
         2,
         2,
         "Overwrite",
         {{kAdd, true}, {kDelete, true}, {kInsert, true}},
         2,
         1,
         20,
         {10, 20, 20}},
        {"unrecorded change dropped",
         [&] {
             // Unlike the end slot, a recorded step changes only through Overwrite. The 99 is lost
             // when the selector moves away, and step 1 reads 10 again.
             add({10, 20});
             select(1);
             select(0);
             compose(99);
             select(1);
             select(0);
         },
         2,
         1,
         "Overwrite",
         {{kDelete, true}, {kInsert, true}},
         2,
         0,
         10,
         {10, 20, 20}},
        {"Insert at 3 steps",
         [&] {
             // Insert puts a step of zeros at the selected slot and stays on it. Steps 20 and 30
             // move up by one, and so does the 40 composed in the end slot: {10, 20, 30, 40}
             // becomes {10, 0, 20, 30, 40}.
             add({10, 20, 30});
             compose(40);
             select(2);
             select(1);
             click(kInsert);
         },
         4,
         2,
         "Overwrite",
         {{kDelete, true}, {kInsert, true}, {kSave, true}, {kRun, true}},
         4,
         1,
         0,
         {10, 0, 20, 30, 40}},
        {"Delete of the last step",
         [&] {
             // With the last step gone, the end slot moves down to position 2, where the selector
             // already stands. The faders therefore change from 30 to the composed 40 and the
             // button goes back to Add.
             add({10, 20, 30});
             compose(40);
             select(2);
             click(kDelete);
         },
         2,
         3,
         "Add",
         {{kAdd, true}, {kDelete, false}, {kInsert, true}, {kSave, true}, {kRun, true}},
         2,
         2,
         40,
         {10, 20, 40}},
        {"Delete of the only step",
         [&] {
             // The chase is empty again, so Save, Run and the selector are disabled, but the end
             // slot keeps its level of 10 on the faders.
             add({10});
             select(0);
             click(kDelete);
         },
         0,
         1,
         "Add",
         {{kDelete, false}, {kStepSelector, false}, {kSave, false}, {kRun, false}},
         1,
         0,
         10,
         {}},
        {"Copy step 1, Paste on step 3, Overwrite",
         [&] {
             // Paste changes the faders alone; the click on Add, which reads Overwrite here,
             // records them. Step 3 turns from 30 into 10, while the end slot keeps the 30 of the
             // last Add. The selector stays on step 3.
             add({10, 20, 30});
             select(2);
             select(1);
             select(0);
             click(kCopy);
             select(1);
             select(2);
             click(kPaste);
             click(kAdd);
         },
         3,
         3,
         "Overwrite",
         {{kPaste, true}, {kDelete, true}},
         3,
         2,
         10,
         {10, 20, 10, 30}},
        {"255 Adds",
         [&] { addMany(255); },
         255,
         256,
         "Add",
         {{kAdd, false}, {kSave, true}, {kRun, true}, {kStepSelector, true}},
         255,
         255,
         55,
         {}},
        {"full chase: Add after Run and Stop records the end slot only",
         [&] {
             // The first click starts the chase and the second stops it, after which Add is
             // enabled even at 255 steps. Add on the end slot then leaves the count at 255 and the
             // 7 on the faders.
             addMany(255);
             click(kRun);
             click(kRun);
             select(255);
             compose(7);
             click(kAdd);
         },
         255,
         256,
         "Add",
         {{kAdd, true}, {kSave, true}, {kRun, true}},
         255,
         255,
         7,
         {}},
        {"Insert reaching 255 steps",
         [&] {
             // Starts one step below the limit, with the last step selected. Insert is still
             // enabled there, brings the count to 255 and is then disabled, as no further step
             // fits.
             addMany(254);
             select(253);
             click(kInsert);
         },
         255,
         254,
         "Overwrite",
         {{kInsert, false}, {kDelete, true}},
         255,
         253,
         0,
         {}},
    };
    for (const EditingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog goes before its storage is reset. The reset makes each case begin like a
        // first console, without the speed, fade time or clipboard of the case before; the first
        // case, for one, expects Paste to be disabled.
        dialog_.reset();
        resetConsoleStorage();
        openConsole();
        c.act();
        EXPECT_EQ(labelText(kTotalSteps), QString::number(c.totalSteps));
        EXPECT_EQ(labelText(kStepNumber), QString::number(c.stepNumber));
        EXPECT_EQ(button(kAdd)->text(), c.addText);
        for (const auto& [id, enabled] : c.enabled) {
            EXPECT_EQ(control<QWidget>(id)->isEnabled(), enabled) << id;
        }
        EXPECT_EQ(stepSelector()->maximum(), c.selectorMaximum);
        EXPECT_EQ(stepSelector()->value(), c.selectorPosition);
        for (int k = 0; k < 32; ++k) {
            ASSERT_EQ(fader(k)->value(), c.faders) << k;
            ASSERT_EQ(valueBox(k)->text(), QString::number(c.faders)) << k;
        }
        // Editing sends nothing; the next tick carries the faders to the line.
        device_->clearRecords();
        runTick();
        // One tick sends one report, the page with the 142 chase channels, whatever has been
        // edited.
        EXPECT_EQ(device_->sentReports().size(), 1U);
        EXPECT_EQ(lastFrameSlot(0), c.faders);

        std::vector<int> readBack;
        // Comes last in the case because selecting a slot changes the faders and drops unrecorded
        // changes. Fader 0 is enough to tell the slots apart, as compose() gives all 32 the same
        // level.
        for (int s = 0; s < static_cast<int>(c.slotValues.size()); ++s) {
            select(s);
            readBack.push_back(fader(0)->value());
        }
        EXPECT_EQ(readBack, c.slotValues);
    }
}

TEST_F(ConsoleDialogTest, RunPlaysTheChaseWithTheEditingControlsDisabledUntilStop) {
    // The fader stands for its whole bank. The list is shared by the checks during play and after
    // Stop, so a control cannot be missed in one of them.
    const std::vector<int> all = {console::kFirstFader,
                                  kBank,
                                  kStandAlone,
                                  kClean,
                                  kDelete,
                                  kCopy,
                                  kAdd,
                                  kPaste,
                                  kInsert,
                                  kOpen,
                                  kSave,
                                  kAll,
                                  kRun,
                                  kStepSelector,
                                  kSpeed,
                                  kFadeTime};
    const auto states = [&] { return enabledStates(all); };
    // The clipboard outlives the console that filled it.
    click(kCopy);
    // The earlier Copy lets Paste be enabled after Stop; with an empty clipboard the final check
    // that everything is enabled could not hold.
    openConsole();
    for (int value : {10, 20, 30}) {
        compose(value);
        click(kAdd);
    }
    // Leaves 99 in the end slot, unrecorded. It must not play and must not be on the faders after
    // Stop.
    compose(99);

    click(kRun);
    EXPECT_EQ(button(kRun)->text(), "Stop");
    EXPECT_EQ(states(), (std::map<int, bool>{{console::kFirstFader, false},
                                             {kBank, false},
                                             {kStandAlone, false},
                                             {kClean, false},
                                             {kDelete, false},
                                             {kCopy, false},
                                             {kAdd, false},
                                             {kPaste, false},
                                             {kInsert, false},
                                             {kOpen, false},
                                             {kSave, false},
                                             {kAll, false},
                                             {kRun, true},
                                             {kStepSelector, true},
                                             {kSpeed, true},
                                             {kFadeTime, true}}));
    // While playing, the selector covers the 3 recorded steps, positions 0 to 2, and leaves out
    // the end slot.
    EXPECT_EQ(stepSelector()->maximum(), 2);
    EXPECT_EQ(labelText(kStepNumber), "1");

    // Chase speed 0: the first step lasts one tick, the others three; the
    // label follows the tick.
    std::vector<QString> labels;
    // Collected with one runTick() per round, so label and level can be compared tick by tick. The
    // first tick already goes to step 2, and after step 3 the chase returns to step 1; the 99 does
    // not appear. With fade time 0 each step comes in at its full level at once.
    std::vector<int> levels;
    for (int i = 0; i < 9; ++i) {
        runTick();
        labels.push_back(labelText(kStepNumber));
        levels.push_back(lastFrameSlot(0));
    }
    EXPECT_EQ(labels, (std::vector<QString>{"2", "2", "2", "3", "3", "3", "1", "1", "1"}));
    EXPECT_EQ(levels, (std::vector<int>{20, 20, 20, 30, 30, 30, 10, 10, 10}));

    // Manual step (the selector stands at 2, the end of its playing range):
    // Speed off, and the chase stays on the chosen step.
    select(1);
    EXPECT_FALSE(control<QSlider>(kSpeed)->isEnabled());
    // Thirty ticks would be ten steps at this speed, so a chase still running would have moved on.
    runTick(30);
    EXPECT_EQ(labelText(kStepNumber), "2");
    EXPECT_EQ(lastFrameSlot(0), 20);

    click(kRun);
    EXPECT_EQ(button(kRun)->text(), "Run");
    std::map<int, bool> everythingEnabled;
    for (int id : all) {
        everythingEnabled[id] = true;
    }
    EXPECT_EQ(states(), everythingEnabled);
    // Stop gives the end slot back to the selector but stays on the step that was last played,
    // with the faders loaded from it.
    EXPECT_EQ(stepSelector()->maximum(), 3);
    EXPECT_EQ(labelText(kStepNumber), "2");
    for (int k = 0; k < 32; ++k) {
        ASSERT_EQ(fader(k)->value(), 20) << k;
    }
    EXPECT_EQ(button(kAdd)->text(), "Overwrite") << "step 2 is a recorded step";
}

// Reopening starts a new universe, output page and step list, while the chase
// speed and fade time the last console set go on timing the chase, and the
// trackbars show them.
TEST_F(ConsoleDialogTest, AReopenedConsoleStartsAfreshButKeepsTheChaseSpeedAndFadeTime) {
    // Two steps at the two ends of the range on channel 1, so that a fade between them shows in
    // slot 0. It is used on both consoles, and needs the selector on the end slot when called.
    const auto recordZeroThenFull = [this] {
        for (int value : {0, 255}) {
            fader(0)->setValue(value);
            click(kAdd);
        }
    };
    recordZeroThenFull();
    control<QSlider>(kSpeed)->setValue(9);
    control<QSlider>(kFadeTime)->setValue(10);
    // The first console is left while its chase is playing, with the countdown under way. None of
    // that may reach the next one.
    click(kRun);
    runTick(3);

    openConsole();
    // Exactly the opening reports: neither the stand-by of the old console nor a page of the old
    // chase follows.
    EXPECT_EQ(sentReports(), consoleOpening());
    for (int k = 0; k < 32; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(fader(k)->value(), 0);
        EXPECT_EQ(valueBox(k)->text(), "0");
        EXPECT_EQ(channelLabel(k)->text(), QString::number(k + 1));
    }
    EXPECT_EQ(labelText(kTotalSteps), "0");
    EXPECT_EQ(labelText(kStepNumber), "1");
    EXPECT_EQ(button(kRun)->text(), "Run");
    EXPECT_FALSE(button(kRun)->isEnabled());
    // The trackbars and labels must show the kept values; if they stood at 0, they would
    // contradict the timing that is checked below.
    EXPECT_EQ(control<QSlider>(kSpeed)->value(), 9);
    EXPECT_EQ(labelText(kSpeedText), "0'0.5\"");
    EXPECT_EQ(control<QSlider>(kFadeTime)->value(), 10);
    EXPECT_EQ(labelText(kFadeTimeText), "0'1.0\"");
    device_->clearRecords();
    runTick();
    // Two bytes of header, the report id and the start flag, then the 142 chase channels. All
    // levels are zero, so the first tick takes nothing from the chase that was playing.
    sim::Bytes zeroStartedPage(2 + 142, 0);
    zeroStartedPage[0] = PARLEC_PAGE_REPORT_ID;
    zeroStartedPage[1] = PARLEC_PAGE_START_FLAG;
    EXPECT_EQ(sentReports(), std::vector<std::string>{testing_support::hex(zeroStartedPage)});

    // Run starts the countdown at the kept chase speed 9: step 1 lasts 10
    // ticks (at speed 0 the step would change at the first tick). Step 2 then
    // fades in over the kept fade time of 10 tenths, 40 ticks: 6 at its first
    // tick (at fade time 0 it would jump to 255).
    recordZeroThenFull();
    click(kRun);
    // One tick short of the step's 10, so a countdown starting at any lower speed would already
    // have left step 1.
    runTick(9);
    EXPECT_EQ(labelText(kStepNumber), "1");
    EXPECT_EQ(lastFrameSlot(0), 0);
    runTick();
    EXPECT_EQ(labelText(kStepNumber), "2");
    // A fortieth of the way from 0 to 255 is 6.375, sent as 6.
    EXPECT_EQ(lastFrameSlot(0), 6);
}

// Stand Alone puts the interface in stand-by and the same button brings the output back, changing
// its caption each time.
TEST_F(ConsoleDialogTest, StandAloneTogglesStandByAndTheConsoleOutput) {
    device_->clearRecords();
    device_->clearFrames();
    click(kStandAlone);
    EXPECT_EQ(button(kStandAlone)->text(), "DMX Out");
    EXPECT_EQ(device_->mode(), sim::VirtualDmxInterface::Mode::StandBy);
    runTick();
    EXPECT_TRUE(device_->frames().empty()) << "the tick's pages put no frame on the line";
    click(kStandAlone);
    EXPECT_EQ(button(kStandAlone)->text(), "Stand Alone");
    EXPECT_EQ(device_->mode(), sim::VirtualDmxInterface::Mode::Transmit);
    const std::vector<std::string> reports = sentReports();
    // Stand-by from the first click, the tick's page, and transmit mode from the second. The tick
    // goes on sending in stand-by; it is the interface that puts nothing on the line.
    ASSERT_EQ(reports.size(), 3U);
    EXPECT_EQ(reports[0], "01 55 00 00 00 00 00 56");
    EXPECT_EQ(reports[2], "01 A5 00 00 00 02 00 A8");
}

// Takes a chase from one console to another through the disk and checks what the title makes of
// the file name.
TEST_F(ConsoleDialogTest, SaveAndOpenCarryTheChaseAndShowTheFileInTheTitle) {
    const TemporaryFolder folder;
    for (int value : {10, 20, 30}) {
        compose(value);
        click(kAdd);
    }
    control<QSlider>(kSpeed)->setValue(9);
    control<QSlider>(kFadeTime)->setValue(10);
    // Chosen under All Files: the title still ends in .mqk.
    chooseFile(folder.path() / "show.txt");
    click(kSave);
    EXPECT_EQ(dialog_->windowTitle(), "DMX Console V1.1 - show.mqk");
    // The file keeps the name that was chosen; the .mqk ending is in the title alone. Its size is
    // a header of 36 bytes and 3 pages of 142 channels: 36 + 426 = 462.
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "show.txt"), 462U);

    openConsole();
    chooseFile(folder.path() / "show.txt");
    device_->clearRecords();
    click(kOpen);
    EXPECT_EQ(dialog_->windowTitle(), "DMX Console V1.1 - show.mqk");
    EXPECT_EQ(labelText(kTotalSteps), "3");
    // Open selects the first step, a recorded one, not the end slot. That is why Delete and Insert
    // are enabled below.
    EXPECT_EQ(labelText(kStepNumber), "1");
    EXPECT_EQ(labelText(kSpeedText), "0'0.5\"");
    EXPECT_EQ(labelText(kFadeTimeText), "0'1.0\"");
    EXPECT_EQ(control<QSlider>(kSpeed)->value(), 9);
    EXPECT_EQ(control<QSlider>(kFadeTime)->value(), 10);
    EXPECT_EQ(fader(0)->value(), 10);
    EXPECT_EQ(stepSelector()->maximum(), 3);
    EXPECT_EQ(
        enabledStates({kSave, kDelete, kInsert, kRun, kStepSelector}),
        (std::map<int, bool>{
            {kSave, true}, {kDelete, true}, {kInsert, true}, {kRun, true}, {kStepSelector, true}}));
    // Opening loads the faders without sending. The levels reach the line with the next tick.
    EXPECT_TRUE(sentReports().empty());

    // Cancelling the file dialog changes nothing.
    dialog_->setFileChooser([](QWidget*, QFileDialog::AcceptMode) { return QString(); });
    click(kSave);
    click(kOpen);
    EXPECT_EQ(dialog_->windowTitle(), "DMX Console V1.1 - show.mqk");

    // A chase file's own name, as it is on disk.
    chooseFile(folder.path() / "UPPER.MQK");
    click(kSave);
    EXPECT_EQ(dialog_->windowTitle(), "DMX Console V1.1 - UPPER.MQK");
    openConsole();
    chooseFile(folder.path() / "UPPER.MQK");
    click(kOpen);
    EXPECT_EQ(dialog_->windowTitle(), "DMX Console V1.1 - UPPER.MQK");
}

// Whatever goes wrong on disk, the technician gets one message with the command, the path and the
// reason, and the console stays as it was: title, steps and position, with nothing sent.
TEST_F(ConsoleDialogTest, AFailedSaveOrOpenNamesTheFileAndKeepsTheTitle) {
    const TemporaryFolder folder;
    const std::filesystem::path shortFile =
        folder.write("short.mqk", sim::Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
    const std::filesystem::path lockedFile = folder.write("locked.mqk", {});
    std::filesystem::permissions(lockedFile, std::filesystem::perms::owner_read);
    const std::filesystem::path closedFolder = folder.path() / "closed";
    std::filesystem::create_directory(closedFolder);
    // Read and execute without write: the folder can be entered and looked into, but no file can
    // be created in it.
    std::filesystem::permissions(
        closedFolder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Save is enabled only once there is a step. This one also shows that a failed Open does not
    // replace the chase in memory.
    compose(10);
    click(kAdd);
    const struct {
        const char* name;
        int command;
        std::filesystem::path file;
        const char* reason;
    } cases[] = {
        {"save into a missing folder", kSave, folder.path() / "missing" / "show.mqk",
         "No such file or directory"},
        {"open a 10-byte file", kOpen, shortFile,
         "the file is shorter than a chase with its step count"},
        {"open a missing file", kOpen, folder.path() / "gone.mqk", "No such file or directory"},
        {"save over a file this user may not write", kSave, lockedFile,
         "you may not write to this file, so it was left as it was"},
        {"save in a folder this user may not write", kSave, closedFolder / "show.mqk",
         "the folder does not let the program write its temporary file beside the chase, so "
         "nothing was saved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chooseFile(c.file);
        device_->clearRecords();
        ModalDriver driver;
        // Queued before the click, because the click does not return until the message box has
        // been answered.
        driver.then(clickOk);
        {
            // Root is not held back by permission bits, so the command runs while this guard is in
            // scope. The scope ends before the results are checked.
            const FilePermissionsEnforced asAnOrdinaryUser;
            click(c.command);
        }
        ASSERT_EQ(driver.seen().size(), 1U);
        EXPECT_EQ(driver.seen()[0].className, "QMessageBox");
        // The reason comes last, so one pattern serves both commands and all five causes.
        EXPECT_EQ(driver.seen()[0].text,
                  QStringLiteral("Could not %1 the chase file \"%2\": %3.")
                      .arg(c.command == kSave ? "save" : "open",
                           QString::fromStdString(c.file.string()), c.reason));
        EXPECT_EQ(dialog_->windowTitle(), "DMX512 V1.0");
        EXPECT_EQ(labelText(kTotalSteps), "1");
        EXPECT_EQ(labelText(kStepNumber), "2");
        // Trying to open a missing file must not create it.
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "gone.mqk"));
        EXPECT_TRUE(sentReports().empty());
    }
}

// No file chooser is set here, so Save and Open bring up the real file dialog, which the driver
// inspects and then closes.
TEST_F(ConsoleDialogTest, TheFileDialogOffersChaseFilesAndAddsTheMqkSuffix) {
    // Save needs a recorded step before it is enabled.
    compose(10);
    click(kAdd);
    for (const int command : {kSave, kOpen}) {
        SCOPED_TRACE(command);
        ModalDriver driver;
        driver.then([command](QWidget* window) {
            auto* fileDialog = qobject_cast<QFileDialog*>(window);
            ASSERT_NE(fileDialog, nullptr);
            EXPECT_EQ(fileDialog->nameFilters(),
                      (QStringList{"Lighting Chase Files (*.mqk)", "All Files (*)"}));
            EXPECT_EQ(fileDialog->defaultSuffix(), "mqk");
            EXPECT_EQ(fileDialog->acceptMode(),
                      command == kSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            // Opening accepts existing files only; saving has to allow a new name, so the mode is
            // checked for Open alone.
            if (command == kOpen) {
                EXPECT_EQ(fileDialog->fileMode(), QFileDialog::ExistingFile);
            }
            closeDialog(fileDialog);
        });
        click(command);
        EXPECT_EQ(driver.seen().size(), 1U);
        EXPECT_EQ(driver.unexpected(), 0U);
        // Closing the dialog without choosing a file leaves the title as it was at opening.
        EXPECT_EQ(dialog_->windowTitle(), "DMX512 V1.0");
    }
}

// The tick belongs to the console's session: destroying the dialog stops it,
// then puts the interface in stand-by, and nothing follows.
TEST_F(ConsoleDialogTest, DestroyingTheDialogStopsItsTickThenStandsBy) {
    constexpr const char* kStandBy = "01 55 00 00 00 00 00 56";
    console_testing::TickTimerWatch tick;
    // Built by hand instead of with openConsole(), whose starter creates no timer and so would
    // leave nothing to stop.
    dialog_.reset();
    dialog_ = std::make_unique<console::ConsoleDialog>(interface_, storage_);
    // The real timer, at a pace that never ticks in the test.
    dialog_->setTickTimerStarter(
        console_testing::watchedTickTimer(tick, std::chrono::milliseconds(std::chrono::hours(1))));
    dialog_->show();
    ASSERT_TRUE(tick.running);
    // Drops the opening reports, so that the list at the end holds what destruction sent and
    // nothing else.
    device_->clearRecords();
    // Tells three outcomes apart: empty if no stand-by was sent, true if it was sent while the
    // tick still ran, and false for the right order, the tick stopped first.
    std::optional<bool> tickRunningAtStandBy;
    device_->setReportObserver([&](std::span<const std::uint8_t> report) {
        if (testing_support::hex({report.begin(), report.end()}) == kStandBy) {
            tickRunningAtStandBy = tick.running.load();
        }
    });

    dialog_.reset();
    // The observer refers to locals of this test, so it is taken off before they go out of scope,
    // but after the dialog has sent its last report.
    device_->setReportObserver(nullptr);

    EXPECT_EQ(tickRunningAtStandBy, std::optional<bool>(false));
    EXPECT_EQ(sentReports(), std::vector<std::string>{kStandBy});
}

// The Speed label shows how long a step really plays: 2 x speed + 3 ticks of
// 25 ms, to the nearest tenth of a second; set by the trackbar, by Open and
// on reopening alike.
TEST_F(ConsoleDialogTest, TheSpeedLabelShowsTheRealStepLength) {
    const TemporaryFolder folder;
    const struct {
        int speed;
        // Worked through for speed 30: 63 ticks are 1575 ms, shown as 1.6 seconds. Speed 5999
        // gives 12001 ticks or 300.025 seconds, shown as 5 minutes.
        const char* text;
    } cases[] = {{0, "0'0.1\""}, {9, "0'0.5\""}, {30, "0'1.6\""}, {5999, "5'0.0\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        control<QSlider>(kSpeed)->setValue(c.speed);
        EXPECT_EQ(labelText(kSpeedText), c.text);
        const std::filesystem::path file = folder.write(
            "speed.mqk", console::encodeChaseFile(
                             {static_cast<std::uint16_t>(c.speed), 0, {console::ChasePage{}}}));
        // Moves the trackbar away from the case's speed, so that Open has to bring it back;
        // otherwise the label could be right without the file having been read.
        control<QSlider>(kSpeed)->setValue(c.speed == 0 ? 1 : 0);
        chooseFile(file);
        click(kOpen);
        EXPECT_EQ(labelText(kSpeedText), c.text) << "after Open";
        openConsole();
        EXPECT_EQ(labelText(kSpeedText), c.text) << "after reopening";
    }

    // Speed 9 plays steps of 21 ticks (525 ms), as "0'0.5\"" says.
    for (int value : {10, 20}) {
        compose(value);
        click(kAdd);
    }
    control<QSlider>(kSpeed)->setValue(9);
    click(kRun);
    runTick(10);  // the first step after Run lasts speed + 1 ticks
    EXPECT_EQ(labelText(kStepNumber), "2");
    // The tick that brought step 2 was the first of its 21, so 20 more ticks end right on its
    // border and the next one returns to step 1.
    runTick(20);
    EXPECT_EQ(labelText(kStepNumber), "2");
    runTick();
    EXPECT_EQ(labelText(kStepNumber), "1");
}

// A file may hold a speed or fade time beyond its trackbar's range: Open takes
// the nearest end, so trackbar, label and playback agree, and the longest
// texts the labels can then show fit them.
TEST_F(ConsoleDialogTest, OpenTakesOutOfRangeTimesAsTheEndsOfTheTrackbarsAndTheirTextsFit) {
    const TemporaryFolder folder;
    // 65535 is the largest number the two-byte fields can hold, far beyond both trackbars.
    const std::filesystem::path file =
        folder.write("far.mqk", console::encodeChaseFile({65535, 65535, {console::ChasePage{}}}));
    chooseFile(file);
    click(kOpen);
    EXPECT_EQ(control<QSlider>(kSpeed)->value(), 5999);
    EXPECT_EQ(labelText(kSpeedText), "5'0.0\"");
    EXPECT_EQ(control<QSlider>(kFadeTime)->value(), 6000);
    EXPECT_EQ(labelText(kFadeTimeText), "10'0.0\"");
    for (int id : {kSpeedText, kFadeTimeText}) {
        const QLabel* label = control<QLabel>(id);
        // Compares the width of the text in the label's own font with the room inside its frame.
        // At these ends the fade time needs two digits for the minutes.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                  label->contentsRect().width())
            << label->text().toStdString();
    }

    // What plays is what the trackbars show: a save keeps the ends.
    const std::filesystem::path saved = folder.path() / "saved.mqk";
    chooseFile(saved);
    click(kSave);
    std::ifstream in(saved, std::ios::binary);
    const sim::Bytes bytes(std::istreambuf_iterator<char>(in), {});
    // Keeps the reads below within the file: speed is in bytes 32 and 33 and fade time in bytes 34
    // and 35, low byte first. 5999 is stored as 6F 17.
    ASSERT_GE(bytes.size(), 36U);
    EXPECT_EQ(bytes[32] | (bytes[33] << 8), 5999);
    EXPECT_EQ(bytes[34] | (bytes[35] << 8), 6000);
}

// Button 1101 records over the current step when it is a recorded one, and
// says so, whatever led there.
TEST_F(ConsoleDialogTest, TheAddButtonAlwaysSaysWhetherItAddsOrOverwrites) {
    const TemporaryFolder folder;
    for (int value : {10, 20, 30}) {
        compose(value);
        click(kAdd);
    }
    // Saved now, while the chase has its three steps, for the third case to open in a new console.
    chooseFile(folder.path() / "three.mqk");
    click(kSave);
    const std::filesystem::path empty =
        folder.write("empty.mqk", console::encodeChaseFile({0, 0, {}}));

    // The cases run in order, each from where the one before ended. The second needs the selector
    // on the end slot that the recording left, and the last leaves an empty chase for the Add
    // after the loop.
    const struct {
        const char* name;
        std::function<void()> act;
        const char* caption;
        int totalSteps;
    } cases[] = {
        {"after recording three steps", [] {}, "Add", 3},
        {"selecting step 1 from the end slot", [&] { stepSelector()->setValue(0); }, "Overwrite",
         3},
        {"opening a file of three steps",
         [&] {
             openConsole();
             chooseFile(folder.path() / "three.mqk");
             click(kOpen);
         },
         "Overwrite", 3},
        {"opening an empty file",
         [&] {
             chooseFile(empty);
             click(kOpen);
         },
         "Add", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(button(kAdd)->text(), c.caption);
        EXPECT_EQ(labelText(kTotalSteps), QString::number(c.totalSteps));
    }
    // What the caption said is what the button does.
    compose(99);
    // The caption said Add, so the count must go from 0 to 1. The selector moves on to the new end
    // slot, and the caption stays Add.
    click(kAdd);
    EXPECT_EQ(labelText(kTotalSteps), "1");
    EXPECT_EQ(button(kAdd)->text(), "Add");
}

// Opening an empty chase after a longer one plays nothing of the one before.
TEST_F(ConsoleDialogTest, AnEmptyChaseFromAFileLeavesNothingOfThePreviousChase) {
    const TemporaryFolder folder;
    for (int value : {10, 20, 30}) {
        compose(value);
        click(kAdd);
    }
    chooseFile(folder.write("empty.mqk", console::encodeChaseFile({0, 0, {}})));
    click(kOpen);
    click(kRun);
    // At speed 0 all three old steps would have had their turn within 7 ticks. Each of them has a
    // level above zero on channels 1 to 32, so whichever was left over would show in the last
    // frame.
    runTick(20);
    // The 142 channels a chase can drive; the live channels above them are not part of it.
    for (std::size_t channel = 0; channel < 142; ++channel) {
        ASSERT_EQ(lastFrameSlot(channel), 0) << "channel " << channel + 1;
    }
}

// A file whose header does not read as a chase file is opened only when the
// technician says so; a chase file opens without a question.
TEST_F(ConsoleDialogTest, AFileThatIsNotAChaseFileIsOpenedOnlyWhenTheTechnicianSaysSo) {
    const TemporaryFolder folder;
    sim::Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    // Room for the 36-byte header, two pages and ten bytes more, so the file is long enough to be
    // read and the doubt concerns its header alone.
    gif.resize(36 + 2 * 142 + 10, 0x01);
    const std::filesystem::path image = folder.write("picture.gif", gif);
    // Builds the action that answers the question with the given button. The choice is captured by
    // value because the action runs later, when the box appears.
    const auto answer = [](QMessageBox::StandardButton choice) {
        return [choice](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr);
            box->button(choice)->click();
        };
    };
    const QString question =
        QStringLiteral("\"%1\" does not look like a chase file. Open it anyway?")
            .arg(QString::fromStdString(image.string()));

    chooseFile(image);
    {
        ModalDriver driver;
        driver.then(answer(QMessageBox::No));
        click(kOpen);
        ASSERT_EQ(driver.seen().size(), 1U);
        EXPECT_EQ(driver.seen()[0].text, question);
    }
    // After No, both the chase and the title are as they were before.
    EXPECT_EQ(labelText(kTotalSteps), "0");
    EXPECT_EQ(dialog_->windowTitle(), "DMX512 V1.0");
    {
        ModalDriver driver;
        driver.then(answer(QMessageBox::Yes));
        click(kOpen);
        ASSERT_EQ(driver.seen().size(), 1U);
    }
    // One step, although the file has room for two: the count does not come from the file's size.
    EXPECT_EQ(labelText(kTotalSteps), "1");
    // The ending of the picture's name gives way to .mqk in the title, as with show.txt.
    EXPECT_EQ(dialog_->windowTitle(), "DMX Console V1.1 - picture.mqk");

    chooseFile(folder.write("show.mqk", console::encodeChaseFile({0, 0, {console::ChasePage{}}})));
    // Nothing is queued for this driver. It is there to record a window if one appears, and none
    // may.
    ModalDriver driver;
    click(kOpen);
    EXPECT_TRUE(driver.seen().empty());
    EXPECT_EQ(dialog_->windowTitle(), "DMX Console V1.1 - show.mqk");
}

}  // namespace
