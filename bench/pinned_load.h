#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace bench_support {

// Keeps every core this process may run on busy at ordinary priority while it
// lives: one spinner pinned to each, so that `taskset` chooses which cores are
// loaded and the rest of the machine is left alone.
class PinnedLoad {
public:
    PinnedLoad();
    ~PinnedLoad();
    PinnedLoad(const PinnedLoad&) = delete;
    PinnedLoad& operator=(const PinnedLoad&) = delete;

    std::size_t spinners() const { return spinners_.size(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> sink_{0};
    std::vector<std::thread> spinners_;
};

}  // namespace bench_support
