#pragma once

#include <QtGlobal>

namespace app {

// The one line a program started without a display prints before it ends
// with kExitNoDisplay, instead of Qt's abort with a core dump.
inline constexpr char kNoDisplayMessage[] =
    "no display to show the program on: start it from the desktop, or set DISPLAY or "
    "WAYLAND_DISPLAY";
inline constexpr int kExitNoDisplay = 1;

// False, after saying so, when no window system is named: neither DISPLAY nor
// WAYLAND_DISPLAY is set and no platform is chosen (QT_QPA_PLATFORM or
// -platform, as the tests' offscreen one is).
bool displayNamed(int argc, char** argv);

// While it lives, a window system that Qt cannot reach after all (a DISPLAY
// with no server behind it, a platform plugin that will not load) ends the
// program the same way. Made before the application object, gone after it.
class DisplayFailureGuard {
public:
    explicit DisplayFailureGuard(const char* program);
    ~DisplayFailureGuard();
    DisplayFailureGuard(const DisplayFailureGuard&) = delete;
    DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;

private:
    QtMessageHandler previous_;
};

}  // namespace app
