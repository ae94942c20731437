#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "dmx/file_reader.h"
#include "firmware/firmware_image.h"

namespace firmware {

// Loads a firmware file on a thread of its own, so that a file system that
// takes seconds per read never holds up the caller's thread: a window goes
// on answering while the file is read, and closing it stops the read.
class BackgroundLoad {
public:
    // Called once, on the loading thread, when the result can be taken.
    using OverHandler = std::function<void()>;

    BackgroundLoad(std::string path, dmx::FileReader reader, OverHandler over);
    // Stops the load and waits for the read in flight, which no system call
    // lets a caller cut short; no other read follows it.
    ~BackgroundLoad();
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

    // The load ends after the read in flight, with LoadError::Kind::Stopped.
    void stop() { stopRequested_ = true; }
    bool over() const;
    // The result, once over(); nothing before.
    std::optional<LoadResult> take();

private:
    void run(const std::string& path, const dmx::FileReader& reader, const OverHandler& over);

    std::atomic<bool> stopRequested_{false};
    mutable std::mutex mutex_;
    std::optional<LoadResult> result_;
    std::thread thread_;  // last: it starts once everything it uses is there
};

}  // namespace firmware
