// Cost of one ParlecTransmitStartWithPageValue on the virtual interface, next
// to the bare virtual feature-report transfer it rides on (the baseline).
#include <benchmark/benchmark.h>
#include <hidapi.h>

#include <array>
#include <memory>

#include "parlec/parlec.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {

class VirtualInterfaceSession {
public:
    VirtualInterfaceSession() {
        sim::Bus::instance().reset();
        device_ = std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId);
        // Records would grow without bound over millions of iterations.
        device_->setRecordLimit(0);
        device_->setFrameRecordLimit(0);
        sim::Bus::instance().plug(device_);
        ParlecOpen(sim::kVendorId, sim::kKp30ProductId);
        ParlecSetMode(PARLEC_CMD_TRANSMIT_MODE, 0, 0, 512);
    }
    ~VirtualInterfaceSession() {
        ParlecClose();
        sim::Bus::instance().reset();
    }
    const std::shared_ptr<sim::VirtualDmxInterface>& device() const { return device_; }

private:
    std::shared_ptr<sim::VirtualDmxInterface> device_;
};

void BM_ParlecTransmitStartWithPageValue(benchmark::State& state) {
    VirtualInterfaceSession session;
    std::array<std::uint8_t, PARLEC_PAGE_SIZE> page{};
    for (auto _ : state) {
        page[0] = static_cast<std::uint8_t>(page[0] + 1);
        benchmark::DoNotOptimize(ParlecTransmitStartWithPageValue(0, page.data()));
    }
}
BENCHMARK(BM_ParlecTransmitStartWithPageValue);

void BM_BaselineVirtualFeatureReport144(benchmark::State& state) {
    VirtualInterfaceSession session;
    hid_device* handle = hid_open_path(sim::Bus::instance().pathOf(session.device()).c_str());
    std::array<std::uint8_t, PARLEC_PAGE_REPORT_SIZE> report{PARLEC_PAGE_REPORT_ID, 0x80};
    for (auto _ : state) {
        report[2] = static_cast<std::uint8_t>(report[2] + 1);
        benchmark::DoNotOptimize(hid_send_feature_report(handle, report.data(), report.size()));
    }
    hid_close(handle);
}
BENCHMARK(BM_BaselineVirtualFeatureReport144);

}  // namespace

BENCHMARK_MAIN();
