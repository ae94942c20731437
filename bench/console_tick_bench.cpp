// Cost of one console tick for the 142 chase channels in the middle of a
// fade, on the virtual interface, next to the bare send of the output page
// that ends every tick (the baseline) and the fade arithmetic alone.
#include <benchmark/benchmark.h>

#include "bench/playing_console.h"
#include "console/console_storage.h"
#include "console/console_tick.h"
#include "console/fade_engine.h"
#include "parlec/parlec.h"

namespace {

constexpr std::uint8_t kFull = 255;
// Steps of 21 ticks, fades of 40: every tick moves every chase channel, and
// one tick in 21 also changes the step and rebuilds the fade table.
constexpr std::uint16_t kChaseSpeed = 9;
constexpr std::uint16_t kFadeTime = 10;

// Into the first fade.
void startFading(console_bench::PlayingConsole& chase) {
    console::ConsoleStorage& storage = chase.storage();
    for (int i = 0; i < kChaseSpeed + 5; ++i) {
        console::runConsoleTick(storage, chase.handle());
    }
}

void BM_ConsoleTickMidFade(benchmark::State& state) {
    console_bench::PlayingConsole chase(kChaseSpeed, kFadeTime);
    console::ConsoleStorage& storage = chase.storage();
    startFading(chase);
    for (auto _ : state) {
        console::runConsoleTick(storage, chase.handle());
    }
    benchmark::DoNotOptimize(storage.state.outputPage);
}
BENCHMARK(BM_ConsoleTickMidFade);

void BM_BaselineSendOutputPage(benchmark::State& state) {
    const console_bench::PlayingConsole chase(kChaseSpeed, kFadeTime);
    console::ChasePage page{};
    for (auto _ : state) {
        page[0] = static_cast<std::uint8_t>(page[0] + 1);
        benchmark::DoNotOptimize(
            ParlecInterfaceTransmitStartWithPageValue(chase.handle(), 0, page.data()));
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
