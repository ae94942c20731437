/*
 * Finds out whether a thread with the given stack size can be created, by starting one that
 * returns at once.
 */
#include <windows.h>

#include "app/thread_check.h"

namespace app {

namespace {

DWORD WINAPI endAtOnce(LPVOID /*unused*/) {
    return 0;
}

}  // namespace

struct ThreadCheck::Thread {
    HANDLE handle = nullptr;
};

ThreadCheck::ThreadCheck(std::size_t stackBytes) : thread_(std::make_unique<Thread>()) {
    // With this flag stackBytes sets the reserved stack size; without it, the initially committed
    // size.
    thread_->handle = CreateThread(nullptr, stackBytes, endAtOnce, nullptr,
                                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    made_ = thread_->handle != nullptr;
}

ThreadCheck::~ThreadCheck() {
    if (made_) {
        WaitForSingleObject(thread_->handle, INFINITE);
        CloseHandle(thread_->handle);
    }
}

}  // namespace app
