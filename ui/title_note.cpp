/*
 * Appends a note to a window's title and remembers it in a dynamic property of that window, so
 * that it can be found and removed later.
 */
#include "ui/title_note.h"

#include <QVariant>
#include <QWidget>

namespace ui {

namespace {

constexpr char kNoteProperty[] = "ostrumTitleNote";
const QString kSeparator = QStringLiteral(" - ");

}  // namespace

QString titleNote(const QWidget& window) {
    return window.property(kNoteProperty).toString();
}

void setTitleNote(QWidget& window, const QString& note) {
    QString title = window.windowTitle();
    const QString shown = titleNote(window);
    // Only a title that still ends in the old note is cut, so repeated calls never pile up notes
    // and a title set anew stays whole.
    if (!shown.isEmpty() && title.endsWith(kSeparator + shown)) {
        title.chop(kSeparator.size() + shown.size());
    }
    window.setProperty(kNoteProperty, note);
    window.setWindowTitle(note.isEmpty() ? title : title + kSeparator + note);
}

QString interfaceLostNote() {
    return QStringLiteral("interface unplugged, waiting for it");
}

}  // namespace ui
