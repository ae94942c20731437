// Cost of one ParlecTransmitStartWithPageValue on the virtual interface, next
// to the bare virtual feature-report transfer it rides on (the baseline).
#include <benchmark/benchmark.h>
#include <hidapi.h>

#include <array>
#include <memory>

#include "bench/virtual_session.h"
#include "parlec/parlec.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {

// The console's transmit mode, so that start-flagged pages go out as frames.
class ConsoleOutputSession : public bench_support::VirtualInterfaceSession {
public:
    ConsoleOutputSession() {
        ParlecInterfaceSetMode(handle(), PARLEC_CMD_TRANSMIT_MODE, 0, 0, 512);
    }
};

void BM_ParlecTransmitStartWithPageValue(benchmark::State& state) {
    ConsoleOutputSession session;
    std::array<std::uint8_t, PARLEC_PAGE_SIZE> page{};
    for (auto _ : state) {
        page[0] = static_cast<std::uint8_t>(page[0] + 1);
        benchmark::DoNotOptimize(
            ParlecInterfaceTransmitStartWithPageValue(session.handle(), 0, page.data()));
    }
}
BENCHMARK(BM_ParlecTransmitStartWithPageValue);

void BM_BaselineVirtualFeatureReport144(benchmark::State& state) {
    ConsoleOutputSession session;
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
