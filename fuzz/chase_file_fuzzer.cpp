// Chase files as Open takes them: whatever the bytes, decoding either refuses
// them as cut short, leaving the chase as it was, or gives a chase that the
// file holds whole; and a decoded chase written again reads back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "console/chase_file.h"

namespace {

constexpr std::size_t kStepCountOffset = console::kChaseFileTypeSize;

bool sameChase(const console::ChaseFileContent& a, const console::ChaseFileContent& b) {
    return a.chaseSpeed == b.chaseSpeed && a.fadeTime == b.fadeTime && a.steps == b.steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    console::ChaseFileContent earlier;
    earlier.chaseSpeed = 7;
    earlier.steps.assign(2, console::ChasePage{});
    console::ChaseFileContent content = earlier;

    const console::ChaseFileStatus status = console::decodeChaseFile(bytes, content);
    const bool whole = size >= console::kChaseFileHeaderSize &&
                       size >= console::kChaseFileHeaderSize +
                                   bytes[kStepCountOffset] * console::kChaseChannelCount;
    if (status.ok() != whole) {
        std::abort();
    }
    if (!status.ok()) {
        if (!sameChase(content, earlier) || console::describe(status).empty()) {
            std::abort();  // a refused file changes nothing and says why
        }
        return 0;
    }
    if (content.steps.size() != bytes[kStepCountOffset]) {
        std::abort();
    }
    // Written again, it carries the same step count, times and steps: the
    // file's bytes from the step count to the last step.
    const std::vector<std::uint8_t> written = console::encodeChaseFile(content);
    console::ChaseFileContent again;
    if (!console::decodeChaseFile(written, again).ok() || !sameChase(again, content) ||
        !std::equal(written.begin() + console::kChaseFileTypeSize, written.end(),
                    bytes.begin() + console::kChaseFileTypeSize)) {
        std::abort();
    }
    return 0;
}
