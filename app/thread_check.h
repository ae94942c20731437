#pragma once

#include <cstddef>
#include <memory>

namespace app {

// Whether the system makes a thread now: one of the system's own, with the
// stack given, that ends at once and is joined when the check goes. Made
// without Qt, so that its end is the system's own join.
class ThreadCheck {
public:
    explicit ThreadCheck(std::size_t stackBytes);
    ~ThreadCheck();
    ThreadCheck(const ThreadCheck&) = delete;
    ThreadCheck& operator=(const ThreadCheck&) = delete;

    bool made() const { return made_; }

private:
    struct Thread;
    std::unique_ptr<Thread> thread_;
    bool made_ = false;
};

}  // namespace app
