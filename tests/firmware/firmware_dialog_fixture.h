#pragma once

// The firmware upgrade dialog open on a virtual interface, with its 35 ms
// ticks from a source the tests fire, and the steps its tests share.
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QTest>
#include <memory>
#include <optional>
#include <string>

#include "firmware/firmware_upgrade_dialog.h"
#include "firmware/firmware_upgrade_ids.h"
#include "tests/firmware/firmware_files.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_ticks.h"
#include "tests/support/widget_lookup.h"

namespace firmware_test {

class FirmwareDialogTest : public testing_support::OpenInterfaceTest {
protected:
    void SetUp() override {
        OpenInterfaceTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        openDialog();
    }
    void openDialog() {
        dialog_ =
            std::make_unique<firmware::FirmwareUpgradeDialog>(interface_, nullptr, ticks_.maker());
        // Shown but never painted: painting a progress bar hands work to Qt's
        // own thread pool, whose locking ThreadSanitizer cannot see in a Qt
        // built without it. The tests look at state, not pixels.
        dialog_->setUpdatesEnabled(false);
        dialog_->show();
        timerRunningAtOpen_ = ticks_.running();
        timerInterval_ = static_cast<int>(ticks_.period().count());
    }
    void TearDown() override {
        dialog_.reset();
        OpenInterfaceTest::TearDown();
    }

    template <typename Control>
    Control* control(int id) const {
        return testing_support::control<Control>(*dialog_, id);
    }
    QLineEdit* pathEdit() const { return control<QLineEdit>(firmware::kFilePath); }
    QProgressBar* progressBar() const { return control<QProgressBar>(firmware::kProgress); }
    QSlider* slider() const { return control<QSlider>(firmware::kSpeedSlider); }

    void forgetTheLine() {
        device_->clearRecords();
        device_->clearFrames();
    }
    void tick(int times) { ticks_.fire(times); }
    // Presses Upgrade with `path` in the box, answering a message if one comes.
    std::optional<QString> upgrade(const QString& path) {
        pathEdit()->setText(path);
        testing_support::ModalDriver driver;
        driver.then(testing_support::clickOk);
        QTest::mouseClick(control<QPushButton>(firmware::kUpgrade), Qt::LeftButton);
        if (driver.seen().empty()) {
            return std::nullopt;
        }
        return driver.seen()[0].text;
    }
    QString file(const std::string& name, const Bytes& bytes) const {
        return QString::fromStdString(folder_.write(name, bytes));
    }
    std::string progressText() const {
        return std::to_string(progressBar()->value()) + "/" +
               std::to_string(progressBar()->maximum());
    }

    testing_support::TestTicks ticks_;
    std::unique_ptr<firmware::FirmwareUpgradeDialog> dialog_;
    testing_support::TemporaryFolder folder_;
    bool timerRunningAtOpen_ = false;
    int timerInterval_ = 0;
};

}  // namespace firmware_test
