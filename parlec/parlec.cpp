// The transfers: each builds its report in storage of its own and makes one HID
// feature-report transfer (two for the receive transfers) on one handle. The
// twelve default-handle functions are the same transfers on the default handle.
#include "parlec/parlec.h"

#include <array>
#include <cstdint>
#include <memory>

#include "parlec/hid_backend.h"
#include "parlec/open_device.h"
#include "parlec/reports.h"

namespace parlec {

// Made at the first call, which C++ keeps to one construction even when threads race. Its address
// stays the same for the whole process, and ParlecInterfaceClose relies on that to tell it from
// handles on the heap.
ParlecInterface& defaultInterface() {
    static ParlecInterface handle;
    return handle;
}

namespace {

constexpr std::uint32_t kPageByteMask = 0xFF;

// The caller holds the handle's lock.
std::int32_t sendLocked(hid::Device* device, const std::uint8_t* report, std::size_t size) {
    // A handle with nothing open, or one already closed, fails here before the HID call, which
    // uses the device without a check of its own.
    if (device == nullptr) {
        return PARLEC_TRANSFER_FAILED;
    }
    return hid::sendFeature(device, report, size) ? PARLEC_TRANSFER_DONE : PARLEC_TRANSFER_FAILED;
}

std::int32_t send(ParlecInterface* handle, const std::uint8_t* report, std::size_t size) {
    if (handle == nullptr) {
        return PARLEC_TRANSFER_FAILED;
    }
    // Held for this one transfer; the report was built before, in the caller's own storage. Code
    // that already holds the lock must call sendLocked instead, since std::mutex cannot be locked
    // twice by one thread.
    std::lock_guard lock(handle->mutex);
    return sendLocked(handle->device, report, size);
}

// Lays out a command's five arguments as a1, a2, the low and high parts of `word`, and 0.
// receive() builds its select command here too.
CommandReport modeReport(std::int32_t code, std::int32_t a1, std::int32_t a2, std::int32_t word) {
    const auto [low, high] = splitWord(word);
    return buildCommandReport(code, {a1, a2, low, high, 0});
}

std::int32_t sendCommand(ParlecInterface* handle, std::int32_t code,
                         const std::array<std::int32_t, kCommandArgumentCount>& args) {
    const CommandReport report = buildCommandReport(code, args);
    return send(handle, report.data(), report.size());
}

std::int32_t sendChannelCommand(ParlecInterface* handle, std::int32_t code,
                                std::int32_t channelIndex, std::int32_t value) {
    // The channel index takes the first two arguments, low part first, and the value the third;
    // the last two stay 0.
    const auto [low, high] = splitWord(channelIndex);
    return sendCommand(handle, code, {low, high, value, 0, 0});
}

std::int32_t sendPage(ParlecInterface* handle, std::uint8_t pageByte, const std::uint8_t* page142) {
    const PageReport report = buildPageReport(pageByte, page142);
    return send(handle, report.data(), report.size());
}

// Keeps the low eight bits: page 0x102 becomes 0x02, and -1 becomes 0xFF. Out-of-range pages are
// cut down, not refused.
std::uint8_t pageByteOf(std::int32_t page) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(page) & kPageByteMask);
}

// Selects a reply with a receive-select command, then reads it into the
// caller's buffer. The buffer is touched only after the select went through.
// Both transfers run under one hold of the lock, so that no other thread's
// select comes between a select and its read.
std::int32_t receive(ParlecInterface* handle, std::int32_t selector, std::uint8_t reportId,
                     std::uint8_t* reply, std::size_t size) {
    if (handle == nullptr) {
        return PARLEC_TRANSFER_FAILED;
    }
    // The selector travels where a mode command has a1 and a2, low part first, with a word of 0.
    const auto [low, high] = splitWord(selector);
    const CommandReport select = modeReport(PARLEC_CMD_RECEIVE_SELECT, low, high, 0);
    std::lock_guard lock(handle->mutex);
    // Uses sendLocked because the lock is already held. It also fails when no device is open, so
    // the read below has a device to work on.
    if (sendLocked(handle->device, select.data(), select.size()) != PARLEC_TRANSFER_DONE) {
        return PARLEC_TRANSFER_FAILED;
    }
    // hidapi takes the report id to fetch from the buffer's first byte, so it must be set before
    // the read, and `size` counts that byte. When the read fails, the caller's buffer has already
    // been changed here.
    reply[0] = reportId;
    return hid::getFeature(handle->device, reply, size) ? PARLEC_TRANSFER_DONE
                                                        : PARLEC_TRANSFER_FAILED;
}

}  // namespace

void closeDeviceLocked(ParlecInterface& handle) {
    if (handle.device == nullptr) {
        return;
    }
    // Stand-by must go out while the device is still open. Its result is ignored, so an interface
    // that no longer answers is closed all the same. Clearing the pointer makes a second close do
    // nothing and later transfers on this handle fail.
    const CommandReport standBy = buildCommandReport(PARLEC_CMD_STAND_BY, {0, 0, 0, 0, 0});
    sendLocked(handle.device, standBy.data(), standBy.size());
    hid::closeDevice(handle.device);
    handle.device = nullptr;
}

}  // namespace parlec

using namespace parlec;

extern "C" {

// Lets the functions that take a handle work on the default one, under the same mutex as the
// functions without a handle. ParlecInterfaceClose empties it but does not free it.
PARLEC_API ParlecInterface* ParlecDefaultInterface(void) {
    return &defaultInterface();
}

PARLEC_API void ParlecInterfaceClose(ParlecInterface* handle) {
    if (handle == nullptr) {
        return;
    }
    {
        // The inner block releases the lock before the handle is freed below; otherwise the guard
        // would unlock a mutex that no longer exists. The lock does not cover the freeing itself,
        // so no other thread may still be using the handle, and the pointer is dead afterwards.
        // The default handle is static and is only emptied, ready for another ParlecOpen.
        std::lock_guard lock(handle->mutex);
        closeDeviceLocked(*handle);
    }
    if (handle != &defaultInterface()) {
        std::unique_ptr<ParlecInterface> owned(handle);  // made by ParlecInterfaceOpen
    }
}

PARLEC_API int32_t ParlecInterfaceStandBy(ParlecInterface* handle) {
    return sendCommand(handle, PARLEC_CMD_STAND_BY, {0, 0, 0, 0, 0});
}

PARLEC_API int32_t ParlecInterfaceSetMode(ParlecInterface* handle, int32_t code, int32_t a1,
                                          int32_t a2, int32_t word) {
    const CommandReport report = modeReport(code, a1, a2, word);
    return send(handle, report.data(), report.size());
}

PARLEC_API int32_t ParlecInterfaceTransmitSetChannelValue(ParlecInterface* handle,
                                                          int32_t channelIndex, int32_t value) {
    return sendChannelCommand(handle, PARLEC_CMD_SET_CHANNEL, channelIndex, value);
}

PARLEC_API int32_t ParlecInterfaceTransmitSetPageValue(ParlecInterface* handle, int32_t page,
                                                       const uint8_t* page142) {
    return sendPage(handle, pageByteOf(page), page142);
}

PARLEC_API int32_t ParlecInterfaceTransmitStart(ParlecInterface* handle) {
    return sendCommand(handle, PARLEC_CMD_START, {0, 0, 0, 0, 0});
}

PARLEC_API int32_t ParlecInterfaceTransmitStartWithChannelValue(ParlecInterface* handle,
                                                                int32_t channelIndex,
                                                                int32_t value) {
    return sendChannelCommand(handle, PARLEC_CMD_START_WITH_CHANNEL, channelIndex, value);
}

PARLEC_API int32_t ParlecInterfaceTransmitStartWithPageValue(ParlecInterface* handle, int32_t page,
                                                             const uint8_t* page142) {
    // The flag is set after the page is cut to eight bits, so it goes out whatever page was given.
    // Page data and start flag travel in one report, under one hold of the lock.
    return sendPage(handle, static_cast<std::uint8_t>(pageByteOf(page) | PARLEC_PAGE_START_FLAG),
                    page142);
}

PARLEC_API int32_t ParlecInterfaceReceiveGet8ChannelValue(ParlecInterface* handle,
                                                          int32_t channelIndex, uint8_t* reply8) {
    // The channel index itself is the selector. `reply8` must have room for PARLEC_INFO_REPLY_SIZE
    // bytes, report id included.
    return receive(handle, channelIndex, PARLEC_COMMAND_REPORT_ID, reply8, PARLEC_INFO_REPLY_SIZE);
}

PARLEC_API int32_t ParlecInterfaceReceiveGetInfo(ParlecInterface* handle, uint8_t* reply8) {
    // The same request as the eight-channel read, told apart by its fixed selector alone.
    return receive(handle, PARLEC_INFO_SELECTOR, PARLEC_COMMAND_REPORT_ID, reply8,
                   PARLEC_INFO_REPLY_SIZE);
}

PARLEC_API int32_t ParlecInterfaceReceiveGetPageValue(ParlecInterface* handle, int32_t pageSelector,
                                                      uint8_t* reply144) {
    // Differs from the two reads above in the report id and the larger reply: `reply144` must hold
    // PARLEC_PAGE_REPLY_SIZE bytes.
    return receive(handle, pageSelector, PARLEC_PAGE_REPORT_ID, reply144, PARLEC_PAGE_REPLY_SIZE);
}

// The twelve default-handle functions: the same transfers on the default handle.

PARLEC_API void ParlecClose(void) {
    // Sends stand-by, then closes; with nothing open it sends nothing.
    ParlecInterfaceClose(&defaultInterface());
}

PARLEC_API int32_t ParlecStandBy(void) {
    return ParlecInterfaceStandBy(&defaultInterface());
}

PARLEC_API int32_t ParlecSetMode(int32_t code, int32_t a1, int32_t a2, int32_t word) {
    return ParlecInterfaceSetMode(&defaultInterface(), code, a1, a2, word);
}

PARLEC_API int32_t ParlecTransmitSetChannelValue(int32_t channelIndex, int32_t value) {
    return ParlecInterfaceTransmitSetChannelValue(&defaultInterface(), channelIndex, value);
}

PARLEC_API int32_t ParlecTransmitSetPageValue(int32_t page, const uint8_t* page142) {
    return ParlecInterfaceTransmitSetPageValue(&defaultInterface(), page, page142);
}

PARLEC_API int32_t ParlecTransmitStart(void) {
    return ParlecInterfaceTransmitStart(&defaultInterface());
}

PARLEC_API int32_t ParlecTransmitStartWithChannelValue(int32_t channelIndex, int32_t value) {
    return ParlecInterfaceTransmitStartWithChannelValue(&defaultInterface(), channelIndex, value);
}

PARLEC_API int32_t ParlecTransmitStartWithPageValue(int32_t page, const uint8_t* page142) {
    return ParlecInterfaceTransmitStartWithPageValue(&defaultInterface(), page, page142);
}

PARLEC_API int32_t ParlecReceiveGet8ChannelValue(int32_t channelIndex, uint8_t* reply8) {
    return ParlecInterfaceReceiveGet8ChannelValue(&defaultInterface(), channelIndex, reply8);
}

PARLEC_API int32_t ParlecReceiveGetInfo(uint8_t* reply8) {
    return ParlecInterfaceReceiveGetInfo(&defaultInterface(), reply8);
}

// With no interface open the select fails, so this returns PARLEC_TRANSFER_FAILED and leaves
// `reply144` as it was.
PARLEC_API int32_t ParlecReceiveGetPageValue(int32_t pageSelector, uint8_t* reply144) {
    return ParlecInterfaceReceiveGetPageValue(&defaultInterface(), pageSelector, reply144);
}

}  // extern "C"
