#pragma once

#include <QDialog>
#include <QIcon>
#include <QRect>
#include <QString>

#include "ui/application_icon.h"

namespace ui {

// A rectangle in dialog units: horizontal units are a quarter of the dialog
// font's average character width, vertical ones an eighth of its height.
struct DialogRect {
    int x;
    int y;
    int width;
    int height;
};

// Object name that tests and tools find a control by: "id" and its numeric id.
QString controlName(int id);

// Base of the program's dialogs: a fixed-size frame laid out in dialog units,
// with initialise run once, when the dialog is first shown; a dialog larger
// than its screen then scrolls (ui/screen_fit.h). A tool dialog is
// given the window that opens it as parent, so it opens centred over that
// window and has no taskbar entry of its own.
class FixedLayoutDialog : public QDialog {
    Q_OBJECT
public:
    // `width` and `height` in dialog units.
    FixedLayoutDialog(const QString& caption, int width, int height, QWidget* parent = nullptr);

    // Runs the dialog modally, as its opener's: see the definition.
    int exec() override;

    QRect toPixels(const DialogRect& rect) const;

    // Sets the control's id as its object name and places it.
    void place(QWidget* control, int id, const DialogRect& rect) const;
    // Places a control that has no id of its own.
    void place(QWidget* control, const DialogRect& rect) const;

protected:
    virtual bool initialise();
    // Makes the application icon the dialog's large and small icon.
    void setDialogIcon() { setWindowIcon(applicationIcon()); }
    void showEvent(QShowEvent* event) override;

private:
    int baseUnitX_;
    int baseUnitY_;
    bool initialised_ = false;
};

}  // namespace ui
