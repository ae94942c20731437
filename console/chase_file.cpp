/*
 * Turns a chase into the bytes of its file and back, and moves those bytes to and from disk.
 * Saving encodes the whole chase in memory and hands it to dmx::replaceFileContent; opening reads
 * no more than the longest chase's length and decodes it. Faults of the reading and writing code
 * are mapped to ChaseFileFault on the way out, with the error number beside them, and describe
 * turns the pair into text.
 */
#include "console/chase_file.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "console/console_storage.h"
#include "dmx/byte_order.h"
#include "dmx/file_reader.h"
#include "dmx/file_replacement.h"

namespace console {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kStepCountOffset = kChaseFileTypeSize;
// The count byte sits at 31, right after the type, so the speed takes bytes 32 and 33, the fade
// time 34 and 35, and the steps begin at 36.
constexpr std::size_t kChaseSpeedOffset = 32;
constexpr std::size_t kFadeTimeOffset = 34;
constexpr std::size_t kMaxChaseFileSize = kChaseFileHeaderSize + kMaxStepCount * kChaseChannelCount;

ChaseFileStatus systemFault(int error) {
    return {ChaseFileFault::System, error};
}

void putWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
    dmx::putLittleEndian16(bytes, offset, value);
}

std::uint16_t wordAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return dmx::getLittleEndian16(bytes, offset);
}

// The file type as the console writes it: the text, then zero bytes.
bool hasChaseFileType(std::span<const std::uint8_t> bytes) {
    const std::string_view type(kChaseFileType);
    // The text is 23 characters, so the other 8 bytes of the 31-byte field must be zero. A span's
    // first() requires that many bytes to be there; decodeChaseFile tests for the longer header
    // before it calls this.
    const auto field = bytes.first(kChaseFileTypeSize);
    return std::equal(type.begin(), type.end(), field.begin()) &&
           std::all_of(field.begin() + static_cast<std::ptrdiff_t>(type.size()), field.end(),
                       [](std::uint8_t byte) { return byte == 0; });
}

ChaseFileFault faultOf(dmx::ReplacementFault fault) {
    switch (fault) {
        case dmx::ReplacementFault::None:
            return ChaseFileFault::None;
        case dmx::ReplacementFault::System:
            return ChaseFileFault::System;
        case dmx::ReplacementFault::NotAFile:
            return ChaseFileFault::NotAFile;
        case dmx::ReplacementFault::FileNotWritable:
            return ChaseFileFault::FileNotWritable;
        case dmx::ReplacementFault::FolderNotWritable:
            return ChaseFileFault::FolderNotWritable;
        case dmx::ReplacementFault::AttributesNotKept:
            return ChaseFileFault::AttributesNotKept;
    }
    // Reached only by a value that is none of the enumerators; with no default above, the compiler
    // can warn when a new one lacks its case.
    return ChaseFileFault::System;
}

}  // namespace

std::string describe(const ChaseFileStatus& status) {
    switch (status.fault) {
        case ChaseFileFault::None:
            return {};
        case ChaseFileFault::System:
            return std::generic_category().message(status.error);
        case ChaseFileFault::NotAFile:
            return "it is not a file";
        case ChaseFileFault::Truncated:
            return "the file is shorter than a chase with its step count";
        case ChaseFileFault::Declined:
            return "it is not a chase file";
        case ChaseFileFault::FileNotWritable:
            return "you may not write to this file, so it was left as it was";
        case ChaseFileFault::FolderNotWritable:
            return "the folder does not let the program write its temporary file beside the "
                   "chase, so nothing was saved";
        case ChaseFileFault::AttributesNotKept:
            return "the file's access list or extended attributes could not be kept on the new "
                   "file (" + std::generic_category().message(status.error) +
                   "), so the file was left as it was";
    }
    return {};
}

std::vector<std::uint8_t> encodeChaseFile(const ChaseFileContent& content) {
    // Steps past the maximum are dropped, and the size and the count byte both use the cut number,
    // so they agree. Two steps give 36 + 2 * 142 = 320 bytes.
    const std::size_t stepCount = std::min<std::size_t>(content.steps.size(), kMaxStepCount);
    std::vector<std::uint8_t> bytes(kChaseFileHeaderSize + stepCount * kChaseChannelCount, 0);
    const std::string_view type(kChaseFileType);
    std::copy(type.begin(), type.end(), bytes.begin());
    bytes[kStepCountOffset] = static_cast<std::uint8_t>(stepCount);
    putWord(bytes, kChaseSpeedOffset, content.chaseSpeed);
    putWord(bytes, kFadeTimeOffset, content.fadeTime);
    auto out = bytes.begin() + kChaseFileHeaderSize;
    for (std::size_t s = 0; s < stepCount; ++s) {
        out = std::copy(content.steps[s].begin(), content.steps[s].end(), out);
    }
    return bytes;
}

ChaseFileStatus decodeChaseFile(std::span<const std::uint8_t> bytes, ChaseFileContent& content) {
    if (bytes.size() < kChaseFileHeaderSize) {
        return {ChaseFileFault::Truncated};
    }
    const std::size_t stepCount = bytes[kStepCountOffset];
    // A count of 3 asks for 36 + 3 * 142 = 462 bytes: 461 are refused, 500 are accepted. A count
    // of 0 passes with the header alone and gives a chase without steps.
    if (bytes.size() < kChaseFileHeaderSize + stepCount * kChaseChannelCount) {
        return {ChaseFileFault::Truncated};
    }
    // Filled apart and moved into `content` once complete, so the caller never holds half a chase,
    // even if the resize throws.
    ChaseFileContent decoded;
    decoded.typeRecognised = hasChaseFileType(bytes);
    decoded.chaseSpeed = wordAt(bytes, kChaseSpeedOffset);
    decoded.fadeTime = wordAt(bytes, kFadeTimeOffset);
    decoded.steps.resize(stepCount);
    auto in = bytes.begin() + kChaseFileHeaderSize;
    for (ChasePage& step : decoded.steps) {
        std::copy_n(in, kChaseChannelCount, step.begin());
        in += kChaseChannelCount;
    }
    content = std::move(decoded);
    return {};
}

ChaseFileStatus writeChaseFile(const fs::path& path, const ChaseFileContent& content) {
    const dmx::ReplacementStatus replaced = dmx::replaceFileContent(path, encodeChaseFile(content));
    return {faultOf(replaced.fault), replaced.error};
}

ChaseFileStatus readChaseFile(const fs::path& path, ChaseFileContent& content) {
    // Whatever a file holds beyond the longest chase is never read.
    dmx::FileReadResult read = dmx::readRegularFile(path, kMaxChaseFileSize);
    if (const auto* failure = std::get_if<dmx::FileReadFailure>(&read)) {
        // Only a system failure has its error number passed on; another kind becomes NotAFile with
        // error 0.
        if (failure->kind == dmx::FileReadFailure::Kind::System) {
            return systemFault(failure->error);
        }
        return {ChaseFileFault::NotAFile};
    }
    return decodeChaseFile(std::get<dmx::FileBytes>(read).view(), content);
}

}  // namespace console
