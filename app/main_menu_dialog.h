#pragma once

#include <QMenu>

#include "ui/template_dialog.h"

// The main menu (dialog 102): starts one tool at a time, modally, and puts the
// interface into the right mode around the console and the viewer.
class CVantrelDlg : public ui::TemplateDialog {
    Q_OBJECT
public:
    explicit CVantrelDlg(QWidget* parent = nullptr);

    // Stands in for the window menu, which Linux window managers keep to
    // themselves: opened by a right click on the dialog.
    QMenu* systemMenu() const { return m_systemMenu; }

public slots:
    // Commands 1000 to 1003, whether a button or the window menu sent them.
    void OnCommand(int id);
    void OnSysCommand(int id);

protected:
    bool OnInitDialog() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnDmxConsole();
    void OnDmxViewer();
    void OnFixtureSetup();
    void OnFirmwareUpgrade();
    void addCommandButton(int id, const QString& caption, const ui::DialogRect& rect);
    void buildSystemMenu();
    void popupSystemMenuAtFocus();

    QMenu* m_systemMenu = nullptr;
};
