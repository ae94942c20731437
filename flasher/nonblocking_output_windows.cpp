// The output that never holds the transfer up, on Windows: a pipe is switched
// to its no-wait mode, in which a write that finds no room writes nothing and
// returns at once; a console or a file takes a line without waiting anyway.
// clang-format off
#include <windows.h>
#include <io.h>
// clang-format on

#include "flasher/nonblocking_output.h"

namespace flasher {

namespace {

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

void neverWait(HANDLE handle) {
    if (GetFileType(handle) == FILE_TYPE_PIPE) {
        DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
        SetNamedPipeHandleState(handle, &mode, nullptr, nullptr);
    }
}

}  // namespace

NonBlockingOutput::WriteOutcome NonBlockingOutput::writeWithoutWaiting(const std::string& text) {
    const HANDLE handle = handleOf(fd_);
    if (handle == INVALID_HANDLE_VALUE) {
        return WriteOutcome::Failed;
    }
    if (!prepared_) {
        neverWait(handle);
        prepared_ = true;
    }
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
        return WriteOutcome::Failed;
    }
    return written == 0 ? WriteOutcome::NotReady : WriteOutcome::Written;
}

}  // namespace flasher
