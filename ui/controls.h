#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QString>

#include "ui/fixed_layout_dialog.h"

namespace ui {

// Builders for a fixed-layout dialog's controls. Each one makes a child of the
// dialog, gives it its id as object name and places it in dialog units.
//
// Accessible names: a button or check box is named by its caption (Qt's
// default); a control without text of its own is given the caption of the
// label that names it, without the colon; a label keeps its text as its name,
// and a label that shows a value is described by the caption beside it.

QPushButton* addButton(FixedLayoutDialog& dialog, int id, const QString& caption,
                       const DialogRect& rect);

// A static text. Labels without an id of their own are placed but not named.
QLabel* addLabel(FixedLayoutDialog& dialog, const QString& text, const DialogRect& rect,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
QLabel* addLabel(FixedLayoutDialog& dialog, int id, const QString& text, const DialogRect& rect,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// A label that shows a value; `description` is the caption beside it.
QLabel* addValueLabel(FixedLayoutDialog& dialog, int id, const QString& text,
                      const DialogRect& rect, const QString& description,
                      Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

enum class EditKind {
    Text,      // the user types anything
    Digits,    // the user types digits only
    ReadOnly,  // shows a value
};

QLineEdit* addEdit(FixedLayoutDialog& dialog, int id, const DialogRect& rect,
                   const QString& accessibleName, EditKind kind,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// What the user may do with an edit that a builder did not make.
void setEditKind(QLineEdit* edit, EditKind kind);

// A trackbar.
QSlider* addSlider(FixedLayoutDialog& dialog, int id, Qt::Orientation orientation,
                   const DialogRect& rect, const QString& accessibleName);

QScrollBar* addScrollBar(FixedLayoutDialog& dialog, int id, Qt::Orientation orientation,
                         const DialogRect& rect, const QString& accessibleName);

QProgressBar* addProgressBar(FixedLayoutDialog& dialog, int id, const DialogRect& rect,
                             const QString& accessibleName);

// `accessibleName` names a check box whose caption does not show; empty keeps
// the caption as its name.
QCheckBox* addCheckBox(FixedLayoutDialog& dialog, int id, const QString& caption,
                       const DialogRect& rect, const QString& accessibleName = {});

QGroupBox* addGroupBox(FixedLayoutDialog& dialog, const QString& title, const DialogRect& rect);

}  // namespace ui
