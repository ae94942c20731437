#pragma once

#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>

namespace app {

// Makes a window to show beside the main menu for the rest of the run, once
// the menu has been shown.
using CompanionWindow = std::function<std::unique_ptr<QWidget>()>;

// Opens the companion window once the main menu has first been painted: the
// menu comes first, and nothing it does not need is built before its first
// paint (a window built on its show would be built before it is drawn). It
// waits, too, for what that paint set going, the painting threads among it,
// so that its own paint never needs a new thread. Keeps the window while it
// lives.
class OpenedAfterMenu : public QObject {
public:
    explicit OpenedAfterMenu(CompanionWindow open);

    QWidget* window() const { return window_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CompanionWindow open_;
    std::unique_ptr<QWidget> window_;
};

}  // namespace app
