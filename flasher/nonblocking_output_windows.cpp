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

NonBlockingOutput::~NonBlockingOutput() {
    sync();
}

NonBlockingOutput::int_type NonBlockingOutput::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        pending_.push_back(traits_type::to_char_type(c));
    }
    return traits_type::not_eof(c);
}

std::streamsize NonBlockingOutput::xsputn(const char* text, std::streamsize count) {
    pending_.append(text, static_cast<std::size_t>(count));
    return count;
}

int NonBlockingOutput::sync() {
    std::string text;
    text.swap(pending_);
    if (failed_ || text.empty()) {
        return 0;
    }
    const HANDLE handle = handleOf(fd_);
    if (handle == INVALID_HANDLE_VALUE) {
        failed_ = true;
        return 0;
    }
    if (!prepared_) {
        neverWait(handle);
        prepared_ = true;
    }
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
        // The stream itself stays good: the caller goes on as if written.
        failed_ = true;
    } else if (written == 0) {
        ++dropped_;
    }
    return 0;
}

}  // namespace flasher
