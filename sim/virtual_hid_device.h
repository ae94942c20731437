#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sim {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

enum class ReportKind { SetFeature, GetFeature };

enum class ReportStatus {
    Accepted,     // the device took the report
    BadChecksum,  // a command report whose checksum is wrong: recorded, then ignored
    Malformed,    // unknown report number or wrong length: refused
    Failed,       // the transfer failed (injected fault or device gone)
};

struct ReportRecord {
    Clock::time_point time;
    ReportKind kind;
    ReportStatus status;
    Bytes bytes;  // what the host sent; for a get-feature transfer, what it got back
};

// Keeps only the newest `limit` records.
template <typename Record>
void dropOldest(std::deque<Record>& records, std::size_t limit) {
    while (records.size() > limit) {
        records.pop_front();
    }
}

// What a device tells the system about itself. A string the device does not
// report is absent; the port is where it is plugged in ("1-2.3").
struct DeviceIdentity {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::optional<std::wstring> manufacturer;
    std::optional<std::wstring> product;
    std::optional<std::wstring> serial = std::nullopt;
    std::string port = {};
};

// A HID device on the virtual bus: identity, injectable faults and a record of
// every feature-report transfer. Subclasses give it behaviour.
class VirtualHidDevice {
public:
    explicit VirtualHidDevice(DeviceIdentity identity);
    virtual ~VirtualHidDevice() = default;
    VirtualHidDevice(const VirtualHidDevice&) = delete;
    VirtualHidDevice& operator=(const VirtualHidDevice&) = delete;

    const DeviceIdentity& identity() const { return identity_; }

    // Faults. Each holds until it is cleared again.
    void setOpenFails(bool fails);            // the path can't be opened
    void setPathUnreadable(bool unreadable);  // the bus lists the device without a path
    void setAttributesUnreadable(bool unreadable);
    void setManufacturerUnreadable(bool unreadable);
    void setProductUnreadable(bool unreadable);
    void setTransfersFail(bool fail);
    void setReadsFail(bool fail);  // get-feature transfers only
    // A stall: while transfers are held, each one waits before it is taken.
    void holdTransfers(bool held);
    // Waits until `count` transfers wait on the hold; false on `timeout`.
    bool waitForHeldTransfers(std::size_t count, std::chrono::milliseconds timeout) const;
    // What a done transfer reports as its byte count; backends differ here.
    // Unset: the report's length.
    void setDoneByteCount(std::optional<int> count);
    std::optional<int> doneByteCount() const;

    bool opensNow() const;
    bool pathReadable() const;
    bool attributesReadable() const;
    bool manufacturerReadable() const;
    bool productReadable() const;

    // Records of transfers, oldest first. The limit keeps only the newest ones;
    // 0 turns recording off.
    std::vector<ReportRecord> reports() const;
    // Bytes of every report the host sent, in order, whatever became of them.
    std::vector<Bytes> sentReports() const;
    void clearRecords();
    void setRecordLimit(std::size_t limit);

    // Called with each report the host sends, as it arrives, on the sender's
    // thread; lets a test look at the rest of the system at that moment.
    using ReportObserver = std::function<void(std::span<const std::uint8_t>)>;
    void setReportObserver(ReportObserver observer);
    // Called on the reader's thread before each get-feature transfer is taken,
    // outside the device's lock; lets a test hold a read until something else
    // has happened.
    using ReadGate = std::function<void()>;
    void setReadGate(ReadGate gate);

    // Handles the hidapi layer holds on this device.
    int openHandles() const;
    bool connected() const;
    // Counts the times the device was plugged in again; a handle opened in an
    // earlier plugging stays dead, as a handle on a removed hidraw node does.
    unsigned plugging() const;

    // Entry points for the hidapi layer. They return false for a failed
    // transfer; a transfer through a handle of an earlier plugging fails.
    bool sendFeatureReport(std::span<const std::uint8_t> report,
                           std::optional<unsigned> plugging = std::nullopt);
    bool getFeatureReport(std::span<std::uint8_t> reply,
                          std::optional<unsigned> plugging = std::nullopt);
    void handleOpened();
    void handleClosed();
    // Pulled: the device loses its power and whatever it held.
    void disconnect();
    // Plugged in again: powered up afresh, a new plugging.
    void reconnect();

protected:
    // Called with the device's mutex held.
    virtual ReportStatus onFeatureReport(std::span<const std::uint8_t> report);
    virtual ReportStatus onGetFeatureReport(std::span<std::uint8_t> reply);
    // When a transfer happened, for its record.
    virtual Clock::time_point recordTime() const { return Clock::now(); }
    // The device lost its power; called with the device's mutex held.
    virtual void onPowerLoss() {}

    mutable std::mutex mutex_;

private:
    void record(ReportKind kind, ReportStatus status, std::span<const std::uint8_t> bytes);
    void stallAsAsked();
    bool reachableLocked(std::optional<unsigned> plugging) const;

    DeviceIdentity identity_;
    bool openFails_ = false;
    bool pathUnreadable_ = false;
    bool attributesUnreadable_ = false;
    bool manufacturerUnreadable_ = false;
    bool productUnreadable_ = false;
    bool transfersFail_ = false;
    bool transfersHeld_ = false;
    std::size_t heldTransfers_ = 0;
    mutable std::condition_variable holdChanged_;
    bool readsFail_ = false;
    std::optional<int> doneByteCount_;
    bool connected_ = true;
    unsigned plugging_ = 0;
    int openHandles_ = 0;
    std::size_t recordLimit_ = SIZE_MAX;
    std::deque<ReportRecord> reports_;
    ReportObserver observer_;
    ReadGate readGate_;
};

}  // namespace sim
