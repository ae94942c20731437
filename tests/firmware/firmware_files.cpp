/*
 * Builds firmware upgrade files byte by byte, well formed or broken on purpose, and turns what a
 * simulated interface received back into frames that tests can compare. A TestBlock passes through
 * firmwareFile() into bytes, and writeFile() puts a malformed file on disk. On the way back,
 * slotsOnLine() gathers page reports into frames and counts their starts, and summary() makes a
 * short text of each. The known frames carry literal check bytes, so they do not depend on code
 * that computes checks.
 */
#include "tests/firmware/firmware_files.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "tests/support/bus_fixture.h"

namespace firmware_test {

namespace {

// A 12-byte head, 512 data bytes and 35 check bytes make the 559.
constexpr std::size_t kFrameLength = 559;
// Four pages of 142 hold 568 bytes, 9 more than a frame, so the tail of the last page is dropped
// when the frame is cut from the image.
constexpr std::size_t kPageSize = 142;
constexpr std::size_t kPageCount = 4;
constexpr std::size_t kPageReportSize = 144;
constexpr std::uint8_t kPageReportId = 2;
// The page number is the low seven bits of its byte, so 0x83 and 0x03 both give page 3.
constexpr std::uint8_t kPageNumberMask = 0x7F;
constexpr std::uint8_t kCommandReportId = 1;
constexpr std::uint8_t kStartCommand = 0xBA;
constexpr std::uint8_t kUpgradeStartCode = 0xF9;
// One byte more than the block end frame's three length bytes hold.
constexpr std::uint32_t kBeyondThreeBytes = 0x1000000;

// Writes the low `size` bytes, lowest first, and drops the rest: 1000 in 4 bytes is E8 03 00 00.
// `size` must not exceed 4, as shifting this type by 32 or more is undefined.
void appendLittleEndian(Bytes& bytes, std::uint32_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

std::uint32_t readLittleEndian(const Bytes& bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    }
    return value;
}

std::string twoDigits(std::uint8_t value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

}  // namespace

Bytes patternedData(std::size_t size, std::uint8_t seed) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) {
        // A chunk of 512 is not a multiple of 251, so with seed 0 the second one starts at 512 %
        // 251 = 10. A period of 256 would make both chunks alike.
        data[i] = static_cast<std::uint8_t>((i + seed) % 251);
    }
    return data;
}

TestBlock block(std::uint8_t codeA, std::uint8_t codeB, std::uint16_t chunkSize, Bytes data,
                std::array<std::uint8_t, 4> endValue) {
    TestBlock made;
    made.codeA = codeA;
    made.codeB = codeB;
    made.chunkSize = chunkSize;
    made.endValue = endValue;
    made.data = std::move(data);
    return made;
}

Bytes signatureBytes(Signature signature) {
    // Both texts have 36 characters, so with the two closing bytes and the file code the head
    // takes 41 bytes for either signature. The messages in malformedFiles() count on that.
    const std::string words = signature == Signature::Torvan
                                  ? "Torvan product firmware upgrade file"
                                  : "****** ******* firmware upgrade file";
    Bytes bytes(words.begin(), words.end());
    bytes.push_back(0x00);
    bytes.push_back(0x0A);
    return bytes;
}

Bytes firmwareFile(const std::vector<TestBlock>& blocks, std::array<std::uint8_t, 3> fileCode,
                   Signature signature) {
    Bytes bytes = signatureBytes(signature);
    bytes.insert(bytes.end(), fileCode.begin(), fileCode.end());
    // A block header takes 13 bytes: two codes, four of length, two of chunk size, a zero byte and
    // four of end value. After a first block with 4 data bytes the next starts at 41 + 13 + 4 =
    // 58.
    for (const TestBlock& block : blocks) {
        bytes.push_back(block.codeA);
        bytes.push_back(block.codeB);
        appendLittleEndian(
            bytes, block.statedLength.value_or(static_cast<std::uint32_t>(block.data.size())), 4);
        appendLittleEndian(bytes, block.chunkSize, 2);
        bytes.push_back(0x00);
        bytes.insert(bytes.end(), block.endValue.begin(), block.endValue.end());
        bytes.insert(bytes.end(), block.data.begin(), block.data.end());
    }
    return bytes;
}

std::vector<MalformedFile> malformedFiles() {
    const Bytes head = firmwareFile({});
    const Bytes signature = signatureBytes(Signature::Torvan);
    const TestBlock good = block(0x01, 0x01, 512, patternedData(4));
    const auto headWith = [&head](std::size_t extra) {
        Bytes bytes = head;
        bytes.resize(bytes.size() + extra, 0x5A);
        return bytes;
    };
    const auto withLength = [](TestBlock b, std::uint32_t statedLength) {
        b.statedLength = statedLength;
        return firmwareFile({b});
    };
    Bytes wrongSignature = firmwareFile({good});
    wrongSignature[0] = 't';
    Bytes trailing = firmwareFile({good});
    trailing.insert(trailing.end(), {1, 2, 3});
    return {
        {"other signature", wrongSignature,
         "The file does not begin with a firmware upgrade signature."},
        {"shorter than a signature", Bytes(signature.begin(), signature.begin() + 20),
         "The file does not begin with a firmware upgrade signature."},
        {"signature without its file code", Bytes(head.begin(), head.end() - 1),
         "The file ends after 40 bytes, inside its 41-byte head."},
        {"no block", head, "The file holds no block after its 41-byte head."},
        {"block header cut short", headWith(5),
         "Block 1 at byte 41: the file ends 5 bytes into its 13-byte header."},
        {"bytes after the last block", trailing,
         "Block 2 at byte 58: the file ends 3 bytes into its 13-byte header."},
        {"block running past the end", withLength(good, 10),
         "Block 1 at byte 41: its 10 data bytes run past the end of the file by 6 bytes."},
        // 13 + L wraps to 4 in 32 bits, which would make the block seem to fit.
        {"data length that overflows",
         withLength(block(0x01, 0x01, 512, patternedData(4)), 0xFFFFFFF7),
         "Block 1 at byte 41: data length 4294967287 overflows the 3-byte length of its "
         "block end frame."},
        // A block that is really there, longer than three bytes can state.
        {"block longer than its end frame can state",
         withLength(block(0x01, 0x01, 512, {}), kBeyondThreeBytes),
         "Block 1 at byte 41: data length 16777216 overflows the 3-byte length of its block end "
         "frame.",
         kBeyondThreeBytes},
        {"chunk size 0 with data", firmwareFile({good, block(0x02, 0x02, 0, Bytes(4))}),
         "Block 2 at byte 58: chunk size 0 with 4 data bytes."},
        {"chunk size above 512", firmwareFile({block(0x01, 0x01, 513, patternedData(600))}),
         "Block 1 at byte 41: chunk size 513 is above the 512 bytes a frame carries."},
    };
}

std::string writeFile(const testing_support::TemporaryFolder& folder, const std::string& name,
                      const MalformedFile& file) {
    const std::string path = folder.write(name, file.bytes);
    if (file.zeroBytesAfter != 0) {
        std::filesystem::resize_file(path, file.bytes.size() + file.zeroBytesAfter);
    }
    return path;
}

// Replays the reports in order. A frame counts as loaded when page 3 arrives, and later start
// commands are added to it until the next load. The device's frame records are then walked in step
// with those counts, so reports and frames must cover the same stretch of time.
std::vector<LineSlot> slotsOnLine(const sim::VirtualDmxInterface& device) {
    std::vector<LineSlot> slots;
    std::size_t startsBeforeAnyLoad = 0;
    Bytes image(kPageSize * kPageCount, 0);
    for (const Bytes& report : device.sentReports()) {
        if (report.size() == kPageReportSize && report[0] == kPageReportId) {
            const std::size_t page = report[1] & kPageNumberMask;
            std::copy(report.begin() + 2, report.end(), image.begin() + page * kPageSize);
            if (page == kPageCount - 1) {
                slots.push_back({Bytes(image.begin(), image.begin() + kFrameLength), 0});
            }
        } else if (report.size() > 1 && report[0] == kCommandReportId &&
                   report[1] == kStartCommand) {
            // Starts before the first load belong to a frame loaded before these records begin.
            // They are counted apart and as many frame records are skipped below, since there is
            // nothing to compare them with.
            ++(slots.empty() ? startsBeforeAnyLoad : slots.back().starts);
        }
    }
    const std::vector<sim::FrameRecord> frames = device.frames();
    std::size_t next = startsBeforeAnyLoad;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        for (std::size_t start = 0; start < slots[i].starts && next < frames.size();
             ++start, ++next) {
            EXPECT_EQ(frames[next].startCode, kUpgradeStartCode) << "slot " << i;
            EXPECT_TRUE(frames[next].dmxSlots == slots[i].frame)
                << "slot " << i << ": the frame on the line is not the one loaded";
        }
    }
    EXPECT_EQ(next, frames.size()) << "every start command puts one frame on the line";
    return slots;
}

std::string summary(const LineSlot& slot) {
    const Bytes& frame = slot.frame;
    const std::string times = " x" + std::to_string(slot.starts);
    // Has to come first: an idle frame has zeros for block codes, offset and count, and would
    // otherwise read as data 00.00 @0 n0.
    if (frame == idleFrame()) {
        return "idle" + times;
    }
    const std::string block = twoDigits(frame[4]) + "." + twoDigits(frame[5]);
    // An offset of all ones marks a block end frame, which carries the block's length at 516
    // instead of a chunk.
    if (readLittleEndian(frame, 6, 4) == 0xFFFFFFFF) {
        return "end " + block + " L" + std::to_string(readLittleEndian(frame, 516, 3)) + times;
    }
    return "data " + block + " @" + std::to_string(readLittleEndian(frame, 6, 4)) + " n" +
           std::to_string(readLittleEndian(frame, 10, 2)) + times;
}

std::vector<std::string> summaries(const std::vector<LineSlot>& slots) {
    std::vector<std::string> texts;
    for (const LineSlot& slot : slots) {
        texts.push_back(summary(slot));
    }
    return texts;
}

::testing::AssertionResult checksHold(const Bytes& frame) {
    if (frame.size() != kFrameLength) {
        return ::testing::AssertionFailure() << "frame of " << frame.size() << " slots";
    }
    const unsigned header = std::accumulate(frame.begin(), frame.begin() + 12, 0U);
    const unsigned all = std::accumulate(frame.begin(), frame.begin() + 524, 0U);
    // Adding 255 and keeping one byte gives the sum less one: the first known frame's head adds up
    // to 0x29, and its check is 0x28.
    if (frame[524] != ((header + 255) & 0xFF)) {
        return ::testing::AssertionFailure() << "header check " << int(frame[524]);
    }
    for (std::size_t k = 0; k < 32; ++k) {
        // The 32 groups of 16 cover bytes 12 to 523; the last starts at 12 + 16 * 31 = 508.
        const auto first = frame.begin() + 12 + 16 * static_cast<long>(k);
        if (frame[525 + k] != (std::accumulate(first, first + 16, 0U) & 0xFF)) {
            return ::testing::AssertionFailure() << "group sum " << k;
        }
    }
    // Stored low byte first. The known end frame adds up to 1467, and 1467 + 255 = 1722 = 0x06BA
    // is stored as BA 06.
    if (frame[557] + 256U * frame[558] != ((all + 255) & 0xFFFF)) {
        return ::testing::AssertionFailure() << "frame sum";
    }
    return ::testing::AssertionSuccess();
}

// With a lone 01 in the head, the header check is (1 + 255) & 0xFF = 0 and the frame sum is 256,
// which puts 00 at 557 and 01 at 558.
Bytes idleFrame() {
    Bytes frame(kFrameLength, 0);
    frame[0] = 0x01;
    frame[558] = 0x01;
    return frame;
}

const KnownFrame kKnownFrames[3] = {
    {"data 02.03 @0 n512", "01 0A 0B 0C 02 03 00 00 00 00 00 02", 0, 512, "",
     "28 D8 69 AE 89 13 3D 11 80 94 48 A6 9F 42 8F 6D 18 31 F9 70 82 43 9A 9B 50 87 72 07 2D 0C "
     "81 9B 78 A9 E9"},
    {"data 02.03 @512 n488", "01 0A 0B 0C 02 03 00 02 00 00 E8 01", 512, 488, "",
     "11 B9 BD 66 AA 9D 2B 5E 40 B3 CB 92 EF 00 A7 02 F8 7A B5 86 06 26 EB 55 5F 09 58 4C E5 23 "
     "FC 6C 00 3A E8"},
    {"end 02.03 L1000", "01 0A 0B 0C 02 03 FF FF FF FF 00 00", 0, 0, "E8 03 00 11 22 33 44 03",
     "22 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "00 00 98 BA 06"},
};

TestBlock knownBlock() {
    Bytes data(1000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * i % 251);
    }
    return block(0x02, 0x03, 512, std::move(data), {0x11, 0x22, 0x33, 0x44});
}

Bytes frameBytes(const KnownFrame& known) {
    const auto place = [](Bytes& frame, std::size_t at, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), frame.begin() + static_cast<long>(at));
    };
    const Bytes data = knownBlock().data;
    // Starting from zeros keeps the slots after a short chunk at 0: the second frame's 488 bytes
    // end at byte 499, and 500 to 523 are padding.
    Bytes frame(kFrameLength, 0);
    place(frame, 0, testing_support::bytesFromHex(known.head));
    place(frame, 12,
          Bytes(data.begin() + static_cast<long>(known.dataFrom),
                data.begin() + static_cast<long>(known.dataFrom + known.dataCount)));
    place(frame, 516, testing_support::bytesFromHex(known.endTail));
    place(frame, 524, testing_support::bytesFromHex(known.checks));
    return frame;
}

}  // namespace firmware_test
