#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace docs {

// The texts of `window`'s visible controls that do not fit their control at
// its font: labels, buttons, check boxes, group box titles and edits. Each
// entry names the control and its text.
QStringList clippedTexts(const QWidget& window);

}  // namespace docs
