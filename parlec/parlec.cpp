// The transfer exports: each builds its report in storage of its own and makes
// one HID feature-report transfer (two for the receive exports).
#include "parlec/parlec.h"

#include <array>
#include <cstdint>

#include "parlec/open_device.h"
#include "parlec/reports.h"

namespace parlec {

OpenDevice& openDevice() {
    static OpenDevice device;
    return device;
}

namespace {

constexpr int kHidError = -1;  // hidapi's only failure value; byte counts differ by backend
constexpr std::uint32_t kPageByteMask = 0xFF;

// The caller holds the device lock.
std::int32_t sendLocked(hid_device* device, const std::uint8_t* report, std::size_t size) {
    if (device == nullptr) {
        return PARLEC_TRANSFER_FAILED;
    }
    return hid_send_feature_report(device, report, size) != kHidError ? PARLEC_TRANSFER_DONE
                                                                      : PARLEC_TRANSFER_FAILED;
}

std::int32_t send(const std::uint8_t* report, std::size_t size) {
    OpenDevice& open = openDevice();
    std::lock_guard lock(open.mutex);
    return sendLocked(open.handle, report, size);
}

std::int32_t sendCommand(std::int32_t code,
                         const std::array<std::int32_t, kCommandArgumentCount>& args) {
    const CommandReport report = buildCommandReport(code, args);
    return send(report.data(), report.size());
}

std::int32_t sendChannelCommand(std::int32_t code, std::int32_t channelIndex, std::int32_t value) {
    const auto [low, high] = splitWord(channelIndex);
    return sendCommand(code, {low, high, value, 0, 0});
}

std::int32_t sendPage(std::uint8_t pageByte, const std::uint8_t* page142) {
    const PageReport report = buildPageReport(pageByte, page142);
    return send(report.data(), report.size());
}

std::uint8_t pageByteOf(std::int32_t page) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(page) & kPageByteMask);
}

// Selects a reply with a receive-select command, then reads it into the
// caller's buffer. The buffer is touched only after the select went through.
std::int32_t receive(std::int32_t selector, std::uint8_t reportId, std::uint8_t* reply,
                     std::size_t size) {
    const auto [low, high] = splitWord(selector);
    if (ParlecSetMode(PARLEC_CMD_RECEIVE_SELECT, low, high, 0) != PARLEC_TRANSFER_DONE) {
        return PARLEC_TRANSFER_FAILED;
    }
    OpenDevice& open = openDevice();
    std::lock_guard lock(open.mutex);
    if (open.handle == nullptr) {
        return PARLEC_TRANSFER_FAILED;
    }
    reply[0] = reportId;
    return hid_get_feature_report(open.handle, reply, size) != kHidError ? PARLEC_TRANSFER_DONE
                                                                         : PARLEC_TRANSFER_FAILED;
}

}  // namespace
}  // namespace parlec

using namespace parlec;

extern "C" {

PARLEC_API void ParlecClose(void) {
    OpenDevice& open = openDevice();
    std::lock_guard lock(open.mutex);
    if (open.handle == nullptr) {
        return;
    }
    const CommandReport standBy = buildCommandReport(PARLEC_CMD_STAND_BY, {0, 0, 0, 0, 0});
    sendLocked(open.handle, standBy.data(), standBy.size());
    hid_close(open.handle);
    open.handle = nullptr;
}

PARLEC_API int32_t ParlecStandBy(void) {
    return sendCommand(PARLEC_CMD_STAND_BY, {0, 0, 0, 0, 0});
}

PARLEC_API int32_t ParlecSetMode(int32_t code, int32_t a1, int32_t a2, int32_t word) {
    const auto [low, high] = splitWord(word);
    return sendCommand(code, {a1, a2, low, high, 0});
}

PARLEC_API int32_t ParlecTransmitSetChannelValue(int32_t channelIndex, int32_t value) {
    return sendChannelCommand(PARLEC_CMD_SET_CHANNEL, channelIndex, value);
}

PARLEC_API int32_t ParlecTransmitSetPageValue(int32_t page, const uint8_t* page142) {
    return sendPage(pageByteOf(page), page142);
}

PARLEC_API int32_t ParlecTransmitStart(void) {
    return sendCommand(PARLEC_CMD_START, {0, 0, 0, 0, 0});
}

PARLEC_API int32_t ParlecTransmitStartWithChannelValue(int32_t channelIndex, int32_t value) {
    return sendChannelCommand(PARLEC_CMD_START_WITH_CHANNEL, channelIndex, value);
}

PARLEC_API int32_t ParlecTransmitStartWithPageValue(int32_t page, const uint8_t* page142) {
    return sendPage(static_cast<std::uint8_t>(pageByteOf(page) | PARLEC_PAGE_START_FLAG), page142);
}

PARLEC_API int32_t ParlecReceiveGet8ChannelValue(int32_t channelIndex, uint8_t* reply8) {
    return receive(channelIndex, PARLEC_COMMAND_REPORT_ID, reply8, PARLEC_INFO_REPLY_SIZE);
}

PARLEC_API int32_t ParlecReceiveGetInfo(uint8_t* reply8) {
    return receive(PARLEC_INFO_SELECTOR, PARLEC_COMMAND_REPORT_ID, reply8, PARLEC_INFO_REPLY_SIZE);
}

PARLEC_API int32_t ParlecReceiveGetPageValue(int32_t pageSelector, uint8_t* reply144) {
    return receive(pageSelector, PARLEC_PAGE_REPORT_ID, reply144, PARLEC_PAGE_REPLY_SIZE);
}

}  // extern "C"
