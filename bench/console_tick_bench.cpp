// Cost of one console tick for the 142 chase channels in the middle of a
// fade, on the virtual interface, next to the bare send of the output page
// that ends every tick (the baseline) and the fade arithmetic alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

#include "console/console_output.h"
#include "console/console_storage.h"
#include "console/console_tick.h"
#include "console/dmx_console.h"
#include "console/fade_engine.h"
#include "parlec/parlec.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {

constexpr std::uint8_t kDark = 0;
constexpr std::uint8_t kFull = 255;
// Steps of 21 ticks, fades of 40: every tick moves every chase channel, and
// one tick in 21 also changes the step and rebuilds the fade table.
constexpr std::uint16_t kChaseSpeed = 9;
constexpr std::uint16_t kFadeTime = 10;

// A console playing a chase of two steps, all dark and all full, on a
// virtual interface that keeps no records.
class PlayingChase {
public:
    PlayingChase() {
        sim::Bus::instance().reset();
        device_ = std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId);
        device_->setRecordLimit(0);
        device_->setFrameRecordLimit(0);
        sim::Bus::instance().plug(device_);
        ParlecOpen(sim::kVendorId, sim::kKp30ProductId);
        console::selectConsoleOutput();
        {
            console::ConsoleStorage& storage = console::consoleStorage();
            std::lock_guard lock(storage.mutex);
            storage.state = {};
            storage.state.steps[0].fill(kDark);
            storage.state.steps[1].fill(kFull);
        }
        console_ = std::make_unique<console::DmxConsole>();
        console_->setUp(nullptr);
        {
            console::ConsoleStorage& storage = console::consoleStorage();
            std::lock_guard lock(storage.mutex);
            storage.state.stepCount = 2;
        }
        console_->setChaseSpeed(kChaseSpeed);
        console_->setFadeTime(kFadeTime);
        console_->runOrStop();
        // Into the first fade.
        for (int i = 0; i < kChaseSpeed + 5; ++i) {
            console::consoleTick(console::consoleStorage());
        }
    }
    ~PlayingChase() {
        console_.reset();
        ParlecClose();
        sim::Bus::instance().reset();
    }
    PlayingChase(const PlayingChase&) = delete;
    PlayingChase& operator=(const PlayingChase&) = delete;

private:
    std::shared_ptr<sim::VirtualDmxInterface> device_;
    std::unique_ptr<console::DmxConsole> console_;
};

void BM_ConsoleTickMidFade(benchmark::State& state) {
    PlayingChase chase;
    console::ConsoleStorage& storage = console::consoleStorage();
    for (auto _ : state) {
        console::consoleTick(storage);
    }
    benchmark::DoNotOptimize(storage.state.outputPage);
}
BENCHMARK(BM_ConsoleTickMidFade);

void BM_BaselineSendOutputPage(benchmark::State& state) {
    PlayingChase chase;
    console::ChasePage page{};
    for (auto _ : state) {
        page[0] = static_cast<std::uint8_t>(page[0] + 1);
        benchmark::DoNotOptimize(ParlecTransmitStartWithPageValue(0, page.data()));
    }
}
BENCHMARK(BM_BaselineSendOutputPage);

void BM_FadeArithmeticMidFade(benchmark::State& state) {
    console::FadeTable table{};
    console::ChasePage dark{};
    console::ChasePage full{};
    full.fill(kFull);
    console::ChasePage output{};
    constexpr int kTicksPerFade = 4 * kFadeTime;
    int tick = 0;
    for (auto _ : state) {
        if (tick == 0) {
            console::fadeRecompute(table, dark, full, kFadeTime);
            output = dark;
        }
        console::fadeOutput(table, output, full);
        benchmark::DoNotOptimize(output);
        tick = (tick + 1) % (kTicksPerFade / 2);
    }
}
BENCHMARK(BM_FadeArithmeticMidFade);

}  // namespace

BENCHMARK_MAIN();
