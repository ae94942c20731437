#include "app/painting_threads.h"

#include <QThreadPool>
#include <atomic>
#include <cstdio>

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
    // Atomic: the wait that orders the two threads is Qt's.
    std::atomic<bool> ran{false};
    const std::unique_ptr<QThread> probe(QThread::create([&ran] { ran = true; }));
    probe->setStackSize(kPaintingThreadStackBytes);
    probe->start();
    probe->wait();
    return ran;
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
    // The check holds at its start until it has been seen running: a thread
    // that was made cannot have ended by then, so not running means refused.
    check_.reset(QThread::create([this] { checkSeen_.acquire(); }));
    check_->setStackSize(kPaintingThreadStackBytes);
    check_->start();
    if (!check_->isRunning()) {
        check_.reset();
        allowed_ = false;
        sayRefused();
        return;
    }
    checked = true;
    checkSeen_.release();
}

PaintingThreads::~PaintingThreads() {
    joinCheck();
}

void PaintingThreads::joinCheck() {
    if (check_) {
        check_->wait();
        check_.reset();
    }
}

bool PaintingThreads::make() {
    if (running) {
        return true;
    }
    if (!allowed_) {
        return false;  // already told
    }
    joinCheck();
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
