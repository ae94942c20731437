#pragma once

#include <QMenu>
#include <functional>

#include "console/console_session.h"
#include "console/console_storage.h"
#include "dmx/held_interface.h"
#include "ui/fixed_layout_dialog.h"
#include "ui/tick_source.h"

namespace app {

// The main menu: opens one tool at a time, modally; each tool puts the
// interface into its mode and back to stand-by itself.
class MainMenuDialog : public ui::FixedLayoutDialog {
    Q_OBJECT
public:
    // Each tool it opens drives `interface`; each console works on
    // `consoleStorage`, which outlives them.
    MainMenuDialog(dmx::DrivenInterface& interface, console::ConsoleStorage& consoleStorage,
                   QWidget* parent = nullptr);

    // How the consoles it opens start their tick (a periodic timer by default).
    void setConsoleTickStarter(console::TickTimerStarter starter) {
        startConsoleTick_ = std::move(starter);
    }

    // Stands in for the window menu, which Linux window managers keep to
    // themselves: opened by a right click on the dialog.
    QMenu* systemMenu();

    // What paces the window ticks of the tools the menu opens (the viewer,
    // the setup dialogs, the firmware upgrade): window timers by default.
    void setTickSourceMaker(ui::TickSourceMaker makeTicks) { makeTicks_ = std::move(makeTicks); }

    // The interface the program holds: its title says when it is gone, and
    // with more than one interface plugged in the window menu lists them all
    // and switches to the one chosen.
    void followInterfaces(dmx::HeldInterface& held);
    // Brings the title and the window menu's list up to date.
    void showInterfaces();
    // Once the menu is shown, opens the console with `file` loaded, as if the
    // technician opened the console and then the file.
    void openChaseFileWhenShown(const QString& file) { chaseFileAtStart_ = file; }
    // Makes the threads Qt paints the tools' windows with (app/painting_threads.h);
    // false when the system refused them. Asked once the menu's first paint is
    // on the screen, and before each tool opens; on false the menu closes
    // without opening the tool.
    void setPaintingThreads(std::function<bool()> make) { makePaintingThreads_ = std::move(make); }

public slots:
    // Opens the tool of a menu command (app/menu_ids.h), whether a button or the
    // window menu sent it.
    void openTool(int id);
    void onWindowMenuCommand(int id);

protected:
    bool initialise() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void openConsole(const QString& chaseFile = {});
    void openViewer();
    void openFixtureSetup();
    void openFirmwareUpgrade();
    void buildSystemMenu();
    void popupSystemMenuAtFocus();
    void listInterfaces();
    void switchInterface(const dmx::InterfaceIdentity& identity);
    bool paintingThreadsMade();

    QMenu* systemMenu_ = nullptr;
    QAction* aboutSeparator_ = nullptr;
    std::vector<QAction*> interfaceActions_;
    dmx::DrivenInterface& interface_;
    dmx::HeldInterface* held_ = nullptr;
    ui::TickSourceMaker makeTicks_ = ui::makeWindowTimer;
    console::ConsoleStorage& consoleStorage_;
    console::TickTimerStarter startConsoleTick_;
    QString chaseFileAtStart_;
    std::function<bool()> makePaintingThreads_;
    bool painted_ = false;
};

}  // namespace app
