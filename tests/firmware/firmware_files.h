#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/virtual_dmx_interface.h"
#include "tests/support/temporary_folder.h"

// Firmware files made to measure, and the upgrade frames as a fixture on the
// line sees them.
namespace firmware_test {

using sim::Bytes;

enum class Signature { Torvan, Masked };

struct TestBlock {
    std::uint8_t codeA = 0;
    std::uint8_t codeB = 0;
    std::uint16_t chunkSize = 512;
    std::array<std::uint8_t, 4> endValue{};
    Bytes data;
    // Written in place of the data's true length, for malformed files.
    std::optional<std::uint32_t> statedLength;
};

TestBlock block(std::uint8_t codeA, std::uint8_t codeB, std::uint16_t chunkSize, Bytes data,
                std::array<std::uint8_t, 4> endValue = {});

// Bytes 0, 1, 2, ... offset by `seed`, wrapping at 251 so that chunks of a
// block differ from each other.
Bytes patternedData(std::size_t size, std::uint8_t seed = 0);

Bytes signatureBytes(Signature signature);
Bytes firmwareFile(const std::vector<TestBlock>& blocks,
                   std::array<std::uint8_t, 3> fileCode = {0x0A, 0x0B, 0x0C},
                   Signature signature = Signature::Torvan);

// A file the loader refuses as malformed, and the reason it gives.
struct MalformedFile {
    const char* name;
    Bytes bytes;
    const char* reason;
    // Zero bytes the file holds after `bytes`, written as a hole so that a
    // file of many megabytes is made at once and takes no room on disk.
    std::size_t zeroBytesAfter = 0;
};
std::vector<MalformedFile> malformedFiles();
// Writes the malformed file as `name` in the folder; returns its path.
std::string writeFile(const testing_support::TemporaryFolder& folder, const std::string& name,
                      const MalformedFile& file);

// One loaded frame: its 559 slots as loaded by four page reports, and how
// often the interface put it on the line before the next one was loaded.
struct LineSlot {
    Bytes frame;
    std::size_t starts = 0;
};

// The frames the interface received and sent, in order. Fails the test when
// a frame on the line differs from the one loaded, or has the wrong start
// code or length.
std::vector<LineSlot> slotsOnLine(const sim::VirtualDmxInterface& device);

// "idle x2", "data 02.03 @512 n488 x2", "end 02.03 L1000 x2": what kind of
// frame, of which block, and how often it was started.
std::string summary(const LineSlot& slot);
std::vector<std::string> summaries(const std::vector<LineSlot>& slots);

// The frame's checks worked out afresh from bytes 0 to 523, compared with
// bytes 524 to 558.
::testing::AssertionResult checksHold(const Bytes& frame);

Bytes idleFrame();

// One block's upgrade frames with their checks worked out from the frame
// layout alone, apart from the code under test: file code 0A 0B 0C, block
// codes 02 03, chunk size 512, 1000 data bytes (byte i is i * i mod 251, so
// that the group sums vary from group to group), end value 11 22 33 44.
struct KnownFrame {
    const char* name;  // as summary() names it, without the starts
    const char* head;  // bytes 0 to 11
    std::size_t dataFrom;
    std::size_t dataCount;  // bytes 12 on: the block's data from dataFrom
    const char* endTail;    // bytes 516 to 523 of a block end frame, else ""
    const char* checks;     // bytes 524 to 558
};
TestBlock knownBlock();
extern const KnownFrame kKnownFrames[3];
// The frame's 559 slots, as a fixture receives them.
Bytes frameBytes(const KnownFrame& known);

}  // namespace firmware_test
