/*
 * Shows the main menu and runs each tool modally over it, all on the one driven interface. Buttons
 * and window menu entries lead to openTool(), which first makes sure that the painting threads
 * exist; if they are refused, the menu closes instead. The window menu is built on first use and
 * also lists the interfaces plugged in. That list is rebuilt from the held interface whenever the
 * menu opens, something changes or the technician switches, so no copy of it has to be kept up to
 * date.
 */
#include "app/main_menu_dialog.h"

#include <QContextMenuEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <utility>

#include "app/about_dialog.h"
#include "app/menu_ids.h"
#include "console/console_dialog.h"
#include "firmware/firmware_upgrade_dialog.h"
#include "setup/setup_chooser_dialog.h"
#include "ui/control_table.h"
#include "ui/message_box.h"
#include "ui/title_note.h"
#include "viewer/viewer_dialog.h"

namespace {

constexpr int kDialogWidth = 178;
constexpr int kDialogHeight = 61;
// Clears the low four bits of a command before it is compared, so 0x0013 counts as 0x0010. A
// command constant matched this way must have those bits zero itself.
constexpr int kSysCommandMask = 0xFFF0;

constexpr ui::ControlRow kCommandButtons[] = {
    {ui::ControlKind::Button, app::kDmxConsole, "DMX Console", {7, 7, 164, 18}},
    {ui::ControlKind::Button, app::kFirmwareUpgrade, "Fixture Firmware Upgrade", {7, 34, 164, 18}},
};

}  // namespace

app::MainMenuDialog::MainMenuDialog(dmx::DrivenInterface& interface,
                                    console::ConsoleStorage& consoleStorage, QWidget* parent)
    : FixedLayoutDialog(QStringLiteral("Ostrum V1.0"), kDialogWidth, kDialogHeight, parent),
      interface_(interface),
      consoleStorage_(consoleStorage),
      startConsoleTick_(console::startTickTimer) {
    for (const ui::ControlRow& row : kCommandButtons) {
        auto* button = static_cast<QPushButton*>(ui::buildControl(*this, row));
        // The id is copied into the lambda, so each button keeps its own tool after the loop has
        // moved on.
        connect(button, &QPushButton::clicked, this, [this, id = row.id] { openTool(id); });
    }
    // From the keyboard: the Menu key, and Shift+F10 for keyboards without one.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this,
                &app::MainMenuDialog::popupSystemMenuAtFocus);
    }
    // The menu is the program's main window: it can be minimised like one.
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
}

// Built the first time it is asked for: the start-up shows the menu without it.
QMenu* app::MainMenuDialog::systemMenu() {
    if (systemMenu_ == nullptr) {
        buildSystemMenu();
    }
    return systemMenu_;
}

void app::MainMenuDialog::buildSystemMenu() {
    systemMenu_ = new QMenu(this);
    systemMenu_->setObjectName(QStringLiteral("systemMenu"));
    // The main menu has no buttons for the viewer and the fixture setup, so the
    // window menu is where a technician finds them.
    systemMenu_->addAction(QStringLiteral("DMX Viewer"), this,
                           [this] { openTool(app::kDmxViewer); });
    systemMenu_->addAction(QStringLiteral("Fixture Setup"), this,
                           [this] { openTool(app::kFixtureSetup); });
    const QString aboutText = QString::fromLatin1(app::kAboutText);
    // The separator belongs to the about entry and is added only with it. It also marks the place
    // before which listInterfaces() inserts its entries.
    if (!aboutText.isEmpty()) {
        aboutSeparator_ = systemMenu_->addSeparator();
        systemMenu_->addAction(aboutText, this,
                               [this] { onWindowMenuCommand(app::kAboutCommand); });
    }
    // Asked each time it opens: interfaces come and go while it is closed.
    connect(systemMenu_, &QMenu::aboutToShow, this, &app::MainMenuDialog::listInterfaces);
}

void app::MainMenuDialog::popupSystemMenuAtFocus() {
    // With no widget in focus the menu opens at the middle of the dialog itself.
    const QWidget* anchor = focusWidget() != nullptr ? focusWidget() : this;
    systemMenu()->popup(anchor->mapToGlobal(anchor->rect().center()));
}

bool app::MainMenuDialog::initialise() {
    setDialogIcon();
    if (!chaseFileAtStart_.isEmpty()) {
        // After the menu has been shown, and outside of its showing.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (paintingThreadsMade()) {
                    // The exchange empties the member while handing the path over, so the file is
                    // opened at start-up only once.
                    openConsole(std::exchange(chaseFileAtStart_, {}));
                }
            },
            Qt::QueuedConnection);
    }
    return true;
}

void app::MainMenuDialog::followInterfaces(dmx::HeldInterface& held) {
    // Only the address is kept, so the held interface must outlive its use by this dialog.
    held_ = &held;
    showInterfaces();
}

// Brings the title and the list in line with the held interface. It runs as the interface's change
// listener and after each attempt to switch, and does nothing when no interface is followed.
void app::MainMenuDialog::showInterfaces() {
    if (held_ == nullptr) {
        return;
    }
    ui::setTitleNote(*this, held_->lost() ? ui::interfaceLostNote() : QString());
    // A menu not built yet needs no update, as it lists the interfaces when it opens.
    if (systemMenu_ != nullptr) {
        listInterfaces();
    }
}

// One entry per interface plugged in, the one held checked, after the tools;
// none while only one is plugged in, as there is nothing to choose.
void app::MainMenuDialog::listInterfaces() {
    // The old entries leave the menu at once but are deleted later. A click on one of them leads
    // through switchInterface() back to here, so deleting it directly would destroy the action
    // while its own signal is still being delivered.
    for (QAction* action : interfaceActions_) {
        systemMenu_->removeAction(action);
        action->deleteLater();
    }
    interfaceActions_.clear();
    if (held_ == nullptr) {
        return;
    }
    const std::vector<dmx::InterfaceIdentity> present = held_->present();
    if (present.size() < 2) {
        return;
    }
    // insertAction() appends at the end when given a null action, so the list also works without
    // an about entry.
    QAction* before = aboutSeparator_;
    const auto insert = [&](QAction* action) {
        systemMenu_->insertAction(before, action);
        interfaceActions_.push_back(action);
    };
    auto* separator = new QAction(systemMenu_);
    separator->setSeparator(true);
    insert(separator);
    for (const dmx::InterfaceIdentity& identity : present) {
        auto* action =
            new QAction(QString::fromStdString(dmx::describeInterface(identity)), systemMenu_);
        action->setObjectName(QStringLiteral("interface:") + QString::fromStdString(identity.path));
        action->setCheckable(true);
        // While the held interface is lost no entry is checked, even if one has its path.
        action->setChecked(held_->holds() && identity.path == held_->identity().path &&
                           !held_->lost());
        // Captures a copy of the identity, since the list it comes from is gone when this function
        // returns.
        connect(action, &QAction::triggered, this, [this, identity] { switchInterface(identity); });
        insert(action);
    }
}

void app::MainMenuDialog::switchInterface(const dmx::InterfaceIdentity& identity) {
    // Choosing the interface already in use changes nothing. The click has toggled its check mark,
    // but the list is rebuilt the next time the menu opens. A lost interface passes this test, so
    // choosing it tries to open it again.
    if (held_->holds() && !held_->lost() && identity.path == held_->identity().path) {
        return;
    }
    const dmx::OpenResult result = held_->switchTo(identity);
    if (result.outcome == dmx::OpenOutcome::InUse) {
        ui::showMessage(this, QString::fromStdString(result.message), QMessageBox::Warning);
    } else if (!result.opened()) {
        ui::showMessage(this,
                        QStringLiteral("Could not open the interface %1 (%2).")
                            .arg(QString::fromStdString(dmx::describeInterface(identity)),
                                 QString::fromStdString(identity.path)),
                        QMessageBox::Warning);
    }
    // Refreshed after a failure too, so that the check marks show what is really held and not what
    // was clicked.
    showInterfaces();
}

void app::MainMenuDialog::contextMenuEvent(QContextMenuEvent* event) {
    systemMenu()->popup(event->globalPos());
}

void app::MainMenuDialog::paintEvent(QPaintEvent* event) {
    FixedLayoutDialog::paintEvent(event);
    // Set before the call is queued, so that later repaints do not queue it again.
    if (!painted_) {
        painted_ = true;
        // Once this paint is on the screen.
        QMetaObject::invokeMethod(this, [this] { paintingThreadsMade(); }, Qt::QueuedConnection);
    }
}

// Without a function to make the threads there is nothing to wait for, and the answer is yes. On
// refusal it closes the menu through reject(), which ends its exec(), and callers must then open
// nothing. It is asked after the first paint and again before each tool, so it has to bear
// repeated calls.
bool app::MainMenuDialog::paintingThreadsMade() {
    if (!makePaintingThreads_ || makePaintingThreads_()) {
        return true;
    }
    reject();
    return false;
}

void app::MainMenuDialog::openTool(int id) {
    if (!paintingThreadsMade()) {
        return;
    }
    switch (id) {
        case app::kDmxConsole:
            openConsole();
            break;
        case app::kDmxViewer:
            openViewer();
            break;
        case app::kFixtureSetup:
            openFixtureSetup();
            break;
        case app::kFirmwareUpgrade:
            openFirmwareUpgrade();
            break;
        default:
            break;
    }
}

void app::MainMenuDialog::onWindowMenuCommand(int id) {
    if ((id & kSysCommandMask) == app::kAboutCommand) {
        app::AboutDialog about(this);
        about.exec();
    }
}

// Each tool runs modally, owned by the menu while it runs.

void app::MainMenuDialog::openConsole(const QString& chaseFile) {
    // The dialog lives on the stack for as long as exec() runs. What must survive until the next
    // opening belongs in consoleStorage_.
    console::ConsoleDialog dmxConsole(interface_, consoleStorage_, this);
    dmxConsole.setTickTimerStarter(startConsoleTick_);
    // The queued call is delivered by the event loop that exec() starts. The path is captured by
    // value, and with the console as context the call is dropped if the console is destroyed
    // first.
    if (!chaseFile.isEmpty()) {
        // Once the console is shown, so that its messages stand over it.
        QMetaObject::invokeMethod(
            &dmxConsole, [&dmxConsole, chaseFile] { dmxConsole.openChaseFile(chaseFile); },
            Qt::QueuedConnection);
    }
    dmxConsole.exec();
}

void app::MainMenuDialog::openViewer() {
    // The viewer, the fixture setup and the firmware upgrade get makeTicks_, while the console has
    // its own starter, startConsoleTick_.
    viewer::ViewerDialog dmxViewer(interface_, this, makeTicks_);
    dmxViewer.exec();
}

void app::MainMenuDialog::openFixtureSetup() {
    setup::SetupChooserDialog chooser(interface_, this, makeTicks_);
    chooser.exec();
}

void app::MainMenuDialog::openFirmwareUpgrade() {
    firmware::FirmwareUpgradeDialog upgrade(interface_, this, makeTicks_);
    upgrade.exec();
}
