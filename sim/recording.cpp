#include "sim/recording.h"

#include <chrono>
#include <string>

namespace sim {

namespace {

std::string hex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    constexpr unsigned kNibbleBits = 4;
    constexpr unsigned kNibbleMask = 0xF;
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text.push_back(kDigits[byte >> kNibbleBits]);
        text.push_back(kDigits[byte & kNibbleMask]);
    }
    return text;
}

long long microseconds(Clock::time_point time, Clock::time_point origin) {
    return std::chrono::duration_cast<std::chrono::microseconds>(time - origin).count();
}

}  // namespace

void writeRecording(std::FILE* out, const VirtualDmxInterface& device) {
    const auto reports = device.reports();
    if (reports.empty()) {
        return;
    }
    const Clock::time_point origin = reports.front().time;
    for (const auto& report : reports) {
        std::fprintf(out, "report %lld %d %s\n", microseconds(report.time, origin),
                     static_cast<int>(report.status), hex(report.bytes).c_str());
    }
    for (const auto& frame : device.frames()) {
        std::fprintf(out, "frame %lld %02x %s\n", microseconds(frame.time, origin), frame.startCode,
                     hex(frame.dmxSlots).c_str());
    }
}

}  // namespace sim
