#pragma once

#include <memory>
#include <vector>

#include "hotplug/hidraw_records.h"

struct udev;
struct udev_monitor;

namespace hotplug {

// The hidraw records as libudev gives them: its enumeration for what is there,
// and its monitor on the hidraw subsystem for what comes and goes. The fields
// of each record come from the node's parent USB device.
class UdevHidrawRecords : public HidrawRecordSource {
public:
    UdevHidrawRecords();
    ~UdevHidrawRecords() override;
    UdevHidrawRecords(const UdevHidrawRecords&) = delete;
    UdevHidrawRecords& operator=(const UdevHidrawRecords&) = delete;

    std::vector<HidrawRecord> presentRecords() const override;
    std::vector<HidrawChange> takeChanges() override;
    // The monitor's socket; -1 when udev could not be reached.
    int fileDescriptor() const override;

private:
    struct UdevDeleter {
        void operator()(udev* context) const;
    };
    struct MonitorDeleter {
        void operator()(udev_monitor* monitor) const;
    };

    std::unique_ptr<udev, UdevDeleter> udev_;
    std::unique_ptr<udev_monitor, MonitorDeleter> monitor_;
};

}  // namespace hotplug
