#pragma once

namespace testing_support {

// While it lives, the system refuses every new thread (EAGAIN), as under a
// memory limit too tight for another stack. It stands in for the C library's
// pthread_create, so only a test program of its own links
// refused_threads.cpp.
class RefusedThreads {
public:
    RefusedThreads();
    ~RefusedThreads();
    RefusedThreads(const RefusedThreads&) = delete;
    RefusedThreads& operator=(const RefusedThreads&) = delete;
};

}  // namespace testing_support
