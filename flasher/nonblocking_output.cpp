// The output that never holds the transfer up; each platform's write that
// never waits is in a file of its own.
#include "flasher/nonblocking_output.h"

namespace flasher {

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
    switch (writeWithoutWaiting(text)) {
        case WriteOutcome::Written:
            break;
        case WriteOutcome::NotReady:
            ++dropped_;
            break;
        case WriteOutcome::Failed:
            // The stream itself stays good: the caller goes on as if written.
            failed_ = true;
            break;
    }
    return 0;
}

}  // namespace flasher
