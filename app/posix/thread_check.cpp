/*
 * Tries to create one pthread in the constructor, keeps the outcome, and leaves waiting for the
 * thread to the destructor.
 */
#include "app/thread_check.h"

#include <pthread.h>

namespace app {

namespace {

void* endAtOnce(void* /*unused*/) {
    return nullptr;
}

}  // namespace

struct ThreadCheck::Thread {
    pthread_t id{};
};

ThreadCheck::ThreadCheck(std::size_t stackBytes) : thread_(std::make_unique<Thread>()) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return;
    }
    // A rejected stack size also counts as a refusal, and no thread is then tried.
    made_ = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
            pthread_create(&thread_->id, &attributes, endAtOnce, nullptr) == 0;
    pthread_attr_destroy(&attributes);
}

ThreadCheck::~ThreadCheck() {
    // Without a created thread, the id names nothing to join.
    if (made_) {
        pthread_join(thread_->id, nullptr);
    }
}

}  // namespace app
