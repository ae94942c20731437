/*
 * Runs loadFirmwareFile on a thread that the constructor starts, and hands the result over through
 * an optional that both threads touch only under the mutex: run() fills it, take() empties it.
 */
#include "firmware/background_load.h"

#include <utility>

namespace firmware {

BackgroundLoad::BackgroundLoad(std::string path, dmx::FileReader reader, OverHandler over)
    : thread_([this, path = std::move(path), reader = std::move(reader), over = std::move(over)] {
          run(path, reader, over);
      }) {}

BackgroundLoad::~BackgroundLoad() {
    stop();
    thread_.join();
}

void BackgroundLoad::run(const std::string& path, const dmx::FileReader& reader,
                         const OverHandler& over) {
    LoadResult loaded = loadFirmwareFile(path, [this] { return stopRequested_.load(); }, reader);
    {
        const std::lock_guard lock(mutex_);
        result_ = std::move(loaded);
    }
    // The lock is already released here, so the handler may itself call over() or take() without a
    // deadlock.
    if (over) {
        over();
    }
}

bool BackgroundLoad::over() const {
    const std::lock_guard lock(mutex_);
    return result_.has_value();
}

std::optional<LoadResult> BackgroundLoad::take() {
    const std::lock_guard lock(mutex_);
    // The exchange disengages result_, so over() is false again and a second take() gives nothing.
    return std::exchange(result_, std::nullopt);
}

}  // namespace firmware
