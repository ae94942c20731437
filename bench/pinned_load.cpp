/*
 * Starts one counting thread on each processor the process may use and pins it there; the
 * destructor raises the shared stop flag and joins them.
 */
#include "bench/pinned_load.h"

#include <pthread.h>
#include <sched.h>

namespace bench_support {

PinnedLoad::PinnedLoad() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        // Without the allowed set no spinner is started, so spinners() stays 0.
        return;
    }
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) {
            continue;
        }
        std::thread& spinner = spinners_.emplace_back([this] {
            std::uint64_t counter = 0;
            while (!stop_.load(std::memory_order_relaxed)) {
                ++counter;
            }
            // Adding the count to a shared atomic gives the counting loop a result that is used.
            sink_.fetch_add(counter, std::memory_order_relaxed);
        });
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pthread_setaffinity_np(spinner.native_handle(), sizeof one, &one);
    }
}

PinnedLoad::~PinnedLoad() {
    stop_ = true;
    for (std::thread& spinner : spinners_) {
        spinner.join();
    }
}

}  // namespace bench_support
