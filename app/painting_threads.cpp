#include "app/painting_threads.h"

#include <QSemaphore>
#include <QThreadPool>
#include <atomic>
#include <cstdio>
#include <memory>

namespace app {

namespace {

// Enough for Qt's span fills, which keep a few 2048-pixel buffers on the
// stack; a fraction of the default 8 MiB, which a memory limit may not allow.
constexpr unsigned kPaintingThreadStackBytes = 512 * 1024;
// The helpers answer at once once they run; the bound is for a system that
// refuses them after the probe let one start.
constexpr int kStartBoundMs = 10000;

std::atomic<bool> running{false};
// Set once the system has made the check's thread: a process checks once.
std::atomic<bool> checked{false};

// Whether the system makes a thread with the helpers' stack now: a thread
// that Qt fails to make for its pool is never reported back to the pool.
bool threadCreationWorks() {
    return ThreadCheck(kPaintingThreadStackBytes).made();
}

bool startHelpers() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setStackSize(kPaintingThreadStackBytes);
    pool->setExpiryTimeout(-1);
    const int helpers = pool->maxThreadCount();
    for (int i = 0; i < helpers; ++i) {
        if (!threadCreationWorks()) {
            return false;
        }
    }
    // Each helper holds until all have started, so that each is a thread of
    // its own; then all wait in the pool for the paints.
    // Shared: a helper that starts after the bound still finds them.
    const auto started = std::make_shared<QSemaphore>();
    const auto release = std::make_shared<QSemaphore>();
    for (int i = 0; i < helpers; ++i) {
        pool->start([started, release] {
            started->release();
            release->acquire();
        });
    }
    const bool allStarted = started->tryAcquire(helpers, kStartBoundMs);
    release->release(helpers);
    return allStarted;
}

void sayRefused() {
    std::fputs("ostrum: the system refuses the threads the program paints its windows with; "
               "give it more memory or a higher thread limit\n",
               stderr);
}

}  // namespace

PaintingThreads::PaintingThreads() {
    if (running || checked) {
        return;
    }
    // Joined later, when the helpers are made or the run ends: the start-up
    // does not wait for the system to schedule it.
    check_ = std::make_unique<ThreadCheck>(kPaintingThreadStackBytes);
    if (!check_->made()) {
        check_.reset();
        allowed_ = false;
        sayRefused();
        return;
    }
    checked = true;
}

PaintingThreads::~PaintingThreads() = default;

bool PaintingThreads::make() {
    if (running) {
        return true;
    }
    if (!allowed_) {
        return false;  // already told
    }
    check_.reset();
    if (!startHelpers()) {
        allowed_ = false;
        sayRefused();
        return false;
    }
    running = true;
    return true;
}

bool paintingThreadsRunning() {
    return running;
}

}  // namespace app
