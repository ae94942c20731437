#include "sim/virtual_hid_device.h"

#include <algorithm>
#include <utility>

namespace sim {

VirtualHidDevice::VirtualHidDevice(DeviceIdentity identity) : identity_(std::move(identity)) {}

void VirtualHidDevice::setOpenFails(bool fails) {
    std::lock_guard lock(mutex_);
    openFails_ = fails;
}

void VirtualHidDevice::setPathUnreadable(bool unreadable) {
    std::lock_guard lock(mutex_);
    pathUnreadable_ = unreadable;
}

void VirtualHidDevice::setAttributesUnreadable(bool unreadable) {
    std::lock_guard lock(mutex_);
    attributesUnreadable_ = unreadable;
}

void VirtualHidDevice::setManufacturerUnreadable(bool unreadable) {
    std::lock_guard lock(mutex_);
    manufacturerUnreadable_ = unreadable;
}

void VirtualHidDevice::setProductUnreadable(bool unreadable) {
    std::lock_guard lock(mutex_);
    productUnreadable_ = unreadable;
}

void VirtualHidDevice::setTransfersFail(bool fail) {
    std::lock_guard lock(mutex_);
    transfersFail_ = fail;
}

void VirtualHidDevice::setReadsFail(bool fail) {
    std::lock_guard lock(mutex_);
    readsFail_ = fail;
}

void VirtualHidDevice::holdTransfers(bool held) {
    {
        std::lock_guard lock(mutex_);
        transfersHeld_ = held;
    }
    // Wakes every waiter, because held transfers and waitForHeldTransfers sleep on the same
    // condition variable and a single wake-up could reach the wrong one.
    holdChanged_.notify_all();
}

bool VirtualHidDevice::waitForHeldTransfers(std::size_t count,
                                            std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The wait gives up the mutex while it sleeps, which lets stallAsAsked raise the count.
    // Transfers that only sleep through the delay are not counted.
    return holdChanged_.wait_for(lock, timeout, [&] { return heldTransfers_ >= count; });
}

void VirtualHidDevice::stallAsAsked() {
    std::unique_lock lock(mutex_);
    if (transfersHeld_) {
        ++heldTransfers_;
        holdChanged_.notify_all();
        holdChanged_.wait(lock, [this] { return !transfersHeld_; });
        --heldTransfers_;
    }
}

void VirtualHidDevice::setDoneByteCount(std::optional<int> count) {
    std::lock_guard lock(mutex_);
    doneByteCount_ = count;
}

std::optional<int> VirtualHidDevice::doneByteCount() const {
    std::lock_guard lock(mutex_);
    return doneByteCount_;
}

bool VirtualHidDevice::opensNow() const {
    std::lock_guard lock(mutex_);
    return connected_ && !openFails_;
}

// Unlike the other readability checks, this one ignores whether the device is connected.
bool VirtualHidDevice::pathReadable() const {
    std::lock_guard lock(mutex_);
    return !pathUnreadable_;
}

bool VirtualHidDevice::attributesReadable() const {
    std::lock_guard lock(mutex_);
    return connected_ && !attributesUnreadable_;
}

bool VirtualHidDevice::manufacturerReadable() const {
    std::lock_guard lock(mutex_);
    return connected_ && !manufacturerUnreadable_;
}

bool VirtualHidDevice::productReadable() const {
    std::lock_guard lock(mutex_);
    return connected_ && !productUnreadable_;
}

std::vector<ReportRecord> VirtualHidDevice::reports() const {
    std::lock_guard lock(mutex_);
    return {reports_.begin(), reports_.end()};
}

std::vector<Bytes> VirtualHidDevice::sentReports() const {
    std::lock_guard lock(mutex_);
    std::vector<Bytes> sent;
    for (const ReportRecord& record : reports_) {
        if (record.kind == ReportKind::SetFeature) {
            sent.push_back(record.bytes);
        }
    }
    return sent;
}

void VirtualHidDevice::clearRecords() {
    std::lock_guard lock(mutex_);
    reports_.clear();
}

void VirtualHidDevice::setRecordLimit(std::size_t limit) {
    std::lock_guard lock(mutex_);
    recordLimit_ = limit;
    // Applies a lowered limit at once: with 5 records and a limit of 2, the 3 oldest go.
    dropOldest(reports_, recordLimit_);
}

int VirtualHidDevice::openHandles() const {
    std::lock_guard lock(mutex_);
    return openHandles_;
}

bool VirtualHidDevice::connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

void VirtualHidDevice::setReportObserver(ReportObserver observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void VirtualHidDevice::setReadGate(ReadGate gate) {
    std::lock_guard lock(mutex_);
    readGate_ = std::move(gate);
}

unsigned VirtualHidDevice::plugging() const {
    std::lock_guard lock(mutex_);
    return plugging_;
}

// Without a plugging, the current one is assumed and only the connection counts. A handle from
// plugging 0 stays unreachable once reconnect has raised the number to 1. The caller holds the
// mutex.
bool VirtualHidDevice::reachableLocked(std::optional<unsigned> plugging) const {
    return connected_ && plugging.value_or(plugging_) == plugging_;
}

bool VirtualHidDevice::sendFeatureReport(std::span<const std::uint8_t> report,
                                         std::optional<unsigned> plugging) {
    stallAsAsked();
    ReportObserver observer;
    ReportStatus status;
    {
        std::lock_guard lock(mutex_);
        // The hook is skipped when the transfer fails, so a failed report leaves the subclass's
        // state as it was.
        status = (!reachableLocked(plugging) || transfersFail_) ? ReportStatus::Failed
                                                                : onFeatureReport(report);
        record(ReportKind::SetFeature, status, report);
        // Copied here and called after the lock is released, so the observer may query this device
        // without deadlock. It also sees reports that failed.
        observer = observer_;
    }
    if (observer) {
        observer(report);
    }
    // A wrong checksum still counts as a done transfer; only the record tells it from an accepted
    // one.
    return status == ReportStatus::Accepted || status == ReportStatus::BadChecksum;
}

bool VirtualHidDevice::getFeatureReport(std::span<std::uint8_t> reply,
                                        std::optional<unsigned> plugging) {
    stallAsAsked();
    ReadGate gate;
    {
        std::lock_guard lock(mutex_);
        gate = readGate_;
    }
    if (gate) {
        gate();
    }
    std::lock_guard lock(mutex_);
    const ReportStatus status = (!reachableLocked(plugging) || transfersFail_ || readsFail_)
                                    ? ReportStatus::Failed
                                    : onGetFeatureReport(reply);
    record(ReportKind::GetFeature, status, reply);
    return status == ReportStatus::Accepted;
}

void VirtualHidDevice::handleOpened() {
    std::lock_guard lock(mutex_);
    ++openHandles_;
}

void VirtualHidDevice::handleClosed() {
    std::lock_guard lock(mutex_);
    --openHandles_;
}

void VirtualHidDevice::disconnect() {
    std::lock_guard lock(mutex_);
    // A second disconnect does nothing, so onPowerLoss runs once for each loss of power.
    if (connected_) {
        connected_ = false;
        onPowerLoss();
    }
}

void VirtualHidDevice::reconnect() {
    std::lock_guard lock(mutex_);
    if (!connected_) {
        connected_ = true;
        // Raised only after a real disconnect; reconnecting a connected device leaves its open
        // handles valid.
        ++plugging_;
    }
}

ReportStatus VirtualHidDevice::onFeatureReport(std::span<const std::uint8_t> /*report*/) {
    return ReportStatus::Accepted;
}

ReportStatus VirtualHidDevice::onGetFeatureReport(std::span<std::uint8_t> reply) {
    std::fill(reply.begin(), reply.end(), std::uint8_t{0});
    return ReportStatus::Accepted;
}

void VirtualHidDevice::record(ReportKind kind, ReportStatus status,
                              std::span<const std::uint8_t> bytes) {
    // Returns early to spare the copy and the clock call for a record that would be dropped at
    // once.
    if (recordLimit_ == 0) {
        return;
    }
    reports_.push_back({recordTime(), kind, status, Bytes(bytes.begin(), bytes.end())});
    dropOldest(reports_, recordLimit_);
}

}  // namespace sim
