#pragma once

#include <QDialog>
#include <functional>

namespace bench_support {

// What the baseline program of the start-up and memory figures does: a small Qt
// program that does what ostrum does before its menu shows, without ostrum's
// code. It sets the application's name and icon, shows a message box with a
// line of text (answered at once, as the benchmarks answer ostrum's
// "find device" message), then shows a dialog of the menu's size with the
// menu's two texts on buttons and the application icon set as its own.
// `whenShown` is called once, with the dialog, when it is shown; the dialog
// then runs until something ends the process.
void runFairBaseline(const std::function<void(QDialog&)>& whenShown);

}  // namespace bench_support
