#include "app/painting_threads.h"

#include <QSemaphore>
#include <QThread>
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

bool started = false;

// Whether the system makes a thread with the helpers' stack now: a thread
// that Qt fails to make for its pool is never reported back to the pool.
bool threadCreationWorks() {
    // Atomic: the wait that orders the two threads is Qt's.
    std::atomic<bool> ran{false};
    const std::unique_ptr<QThread> probe(QThread::create([&ran] { ran = true; }));
    probe->setStackSize(kPaintingThreadStackBytes);
    probe->start();
    probe->wait();
    return ran;
}

void sayRefused() {
    std::fputs("ostrum: the system refuses the threads the program paints its windows with; "
               "give it more memory or a higher thread limit\n",
               stderr);
}

}  // namespace

bool startPaintingThreads() {
    if (started) {
        return true;
    }
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setStackSize(kPaintingThreadStackBytes);
    pool->setExpiryTimeout(-1);
    const int helpers = pool->maxThreadCount();
    for (int i = 0; i < helpers; ++i) {
        if (!threadCreationWorks()) {
            sayRefused();
            return false;
        }
    }
    // Each helper holds until all have started, so that each is a thread of
    // its own; then all wait in the pool for the paints.
    // Shared: a helper that starts after the bound still finds them.
    const auto running = std::make_shared<QSemaphore>();
    const auto release = std::make_shared<QSemaphore>();
    for (int i = 0; i < helpers; ++i) {
        pool->start([running, release] {
            running->release();
            release->acquire();
        });
    }
    const bool allRunning = running->tryAcquire(helpers, kStartBoundMs);
    release->release(helpers);
    if (!allRunning) {
        sayRefused();
        return false;
    }
    started = true;
    return true;
}

}  // namespace app
