#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "console/chase_page.h"

namespace console {

// A chase file (".mqk"): a 31-byte file type text, the step count (1 byte),
// the chase speed and the fade time (16-bit little-endian each), then the
// steps, 142 bytes each. No checksum, no end marker.
inline constexpr std::size_t kChaseFileHeaderSize = 36;
inline constexpr std::size_t kChaseFileTypeSize = 31;
inline constexpr char kChaseFileType[] = "Lighting Chase File 1.1";

struct ChaseFileContent {
    std::uint16_t chaseSpeed = 0;
    std::uint16_t fadeTime = 0;
    std::vector<ChasePage> steps;  // at most 255
    // Whether the file type reads as the console writes it. A file that does
    // not may be anything at all that happens to be long enough.
    bool typeRecognised = true;
};

enum class ChaseFileFault {
    None,
    System,     // the system refused; the error number says why
    NotAFile,   // a folder or a device
    Truncated,  // shorter than its header, or than its step count says
    Declined,   // not a chase file's type, and the technician chose not to open it
    FileNotWritable,    // the file is there, and this user may not write it
    FolderNotWritable,  // the folder does not let the save write its temporary file
    AttributesNotKept,  // the new file could not keep the old one's access list or attributes
};

struct ChaseFileStatus {
    ChaseFileFault fault = ChaseFileFault::None;
    int error = 0;  // errno, for the faults the system reports

    bool ok() const { return fault == ChaseFileFault::None; }
};

// Why a chase file could not be read or written, as a technician reads it.
std::string describe(const ChaseFileStatus& status);

std::vector<std::uint8_t> encodeChaseFile(const ChaseFileContent& content);

// Bytes after the last step are ignored: older versions left stale bytes
// there. A file type other than the console's is only noted in the content.
ChaseFileStatus decodeChaseFile(std::span<const std::uint8_t> bytes, ChaseFileContent& content);

// Writes the whole file beside `path` and then puts it in the place of `path`
// in one step, so the file holds exactly the new chase, or, when anything
// fails, is left as it was (dmx::replaceFileContent). A file that exists keeps
// its owner, permissions, access list and extended attributes.
ChaseFileStatus writeChaseFile(const std::filesystem::path& path, const ChaseFileContent& content);

// Reads an existing regular file only, and never waits for what it opens;
// `content` is set only when the whole chase was there.
ChaseFileStatus readChaseFile(const std::filesystem::path& path, ChaseFileContent& content);

}  // namespace console
