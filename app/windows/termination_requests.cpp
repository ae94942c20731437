#include <windows.h>

#include <QMetaObject>
#include <QObject>
#include <cstdio>
#include <mutex>

#include "app/termination_requests.h"

namespace app {

namespace {

constexpr wchar_t kWindowClass[] = L"OstrumSessionEnd";
// What Windows shows beside the program while it holds the session's end up.
constexpr wchar_t kBlockReason[] = L"Closing the tools and putting the interface into stand-by";

// The console's handler runs on a thread the system starts for it.
std::mutex listenerGuard;
TerminationRequests::Listener* activeListener = nullptr;
// Set once the program has closed its tools and the interface; one event for
// the process's whole life, so the handler never waits on a closed handle.
HANDLE programDone = nullptr;

bool endsWithTheProcess(DWORD event) {
    return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT ||
           event == CTRL_SHUTDOWN_EVENT;
}

}  // namespace

// A hidden top-level window hears the session's end (Windows sends it to
// every top-level window, whatever Qt's platform plugin makes); the console's
// Ctrl-C, Ctrl-Break and close come through SetConsoleCtrlHandler.
struct TerminationRequests::Listener {
    QObject receiver;  // on the GUI thread: requests run there
    std::function<void()> onRequest;
    HWND window = nullptr;

    void post() { QMetaObject::invokeMethod(&receiver, onRequest, Qt::QueuedConnection); }
};

namespace {

LRESULT CALLBACK onSessionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* listener =
        reinterpret_cast<TerminationRequests::Listener*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_QUERYENDSESSION && listener != nullptr) {
        listener->post();
        // A critical end does not wait for anyone. Otherwise the session
        // waits, with the reason shown, until the program has ended.
        if ((lParam & ENDSESSION_CRITICAL) != 0) {
            return TRUE;
        }
        ShutdownBlockReasonCreate(window, kBlockReason);
        return FALSE;
    }
    if (message == WM_ENDSESSION) {
        return 0;  // ending or not, nothing more to do than what was started
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

BOOL WINAPI onConsoleControl(DWORD event) {
    {
        const std::lock_guard lock(listenerGuard);
        if (activeListener == nullptr) {
            return FALSE;
        }
        activeListener->post();
    }
    // Windows ends the process when this returns from a close, a log-off or a
    // shut-down: it waits until the program has closed the interface.
    if (endsWithTheProcess(event)) {
        WaitForSingleObject(programDone, INFINITE);
    }
    return TRUE;
}

}  // namespace

TerminationRequests::TerminationRequests(std::function<void()> onRequest)
    : listener_(std::make_unique<Listener>()) {
    listener_->onRequest = std::move(onRequest);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = onSessionMessage;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
    listener_->window = CreateWindowExW(0, kWindowClass, L"Ostrum", WS_POPUP, 0, 0, 0, 0, nullptr,
                                        nullptr, instance, nullptr);
    if (listener_->window == nullptr) {
        std::fprintf(stderr, "ostrum: the session's end will end the program at once\n");
    } else {
        SetWindowLongPtrW(listener_->window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(listener_.get()));
    }

    const std::lock_guard lock(listenerGuard);
    if (programDone == nullptr) {
        programDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ResetEvent(programDone);
    activeListener = listener_.get();
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

TerminationRequests::~TerminationRequests() {
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    {
        const std::lock_guard lock(listenerGuard);
        activeListener = nullptr;
    }
    SetEvent(programDone);
    if (listener_->window != nullptr) {
        ShutdownBlockReasonDestroy(listener_->window);
        DestroyWindow(listener_->window);
    }
    UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
}

}  // namespace app
