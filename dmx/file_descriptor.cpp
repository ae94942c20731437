/*
 * Closing forgets the descriptor even on failure, so it is closed once.
 */
#include "dmx/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace dmx {

int FileDescriptor::close() {
    if (fd_ < 0) {
        return 0;
    }
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
}

}  // namespace dmx
