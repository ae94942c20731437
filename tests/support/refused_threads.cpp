/*
 * Makes thread creation fail on demand: the pthread_create defined here returns EAGAIN from the
 * making of a RefusedThreads until its destruction, and otherwise passes the call on.
 */
#include "tests/support/refused_threads.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace testing_support {

namespace {

std::atomic<bool> refusing{false};

}  // namespace

RefusedThreads::RefusedThreads() {
    refusing = true;
}

RefusedThreads::~RefusedThreads() {
    refusing = false;
}

}  // namespace testing_support

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
    if (testing_support::refusing) {
        return EAGAIN;
    }
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    // RTLD_NEXT looks past this definition, so the call does not come back here.
    static const auto next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    return next(thread, attributes, start, argument);
}
