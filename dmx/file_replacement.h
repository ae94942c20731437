#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace dmx {

// Why a file was not replaced. In every case but None the file that was
// there is left as it was, and no temporary file stays behind.
enum class ReplacementFault {
    None,
    System,             // the system refused; the error number says why
    NotAFile,           // a folder or a device stands at the path
    FileNotWritable,    // the file is there, and this user may not write it
    FolderNotWritable,  // the folder does not let the program write its temporary file
    AttributesNotKept,  // the file's access list or extended attributes could not be kept
};

struct ReplacementStatus {
    ReplacementFault fault = ReplacementFault::None;
    int error = 0;  // errno, for every fault but None and NotAFile

    bool ok() const { return fault == ReplacementFault::None; }
};

// Makes `bytes` the whole content of the file at `path` in one step: the new
// content is written and flushed to disk beside the file first and then takes
// the file's place, so after a failure or a power loss the file holds either
// its old content or the new one, never a part of it. A save does only what a
// plain write would be allowed to do: a file this user may not write is not
// replaced. A file that exists keeps its owner, mode, access list and
// extended attributes where the system lets the new file have them, and is
// not replaced where it would lose them. Saving through a symbolic link
// replaces the file the link points to.
//
// Each platform has its side of this in its own file.
ReplacementStatus replaceFileContent(const std::filesystem::path& path,
                                     std::span<const std::uint8_t> bytes);

}  // namespace dmx
