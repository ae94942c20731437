// Cost of one tick of the manual setup's slot phase on the virtual interface,
// steady and with a new fixture chosen every tick, next to the bare transfer a
// steady tick makes (the baseline). A tick has 25 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/virtual_session.h"
#include "parlec/parlec.h"
#include "setup/manual_address_run.h"
#include "setup/setup_frames.h"

namespace {

class SetupTick : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        session_ = std::make_unique<bench_support::VirtualInterfaceSession>();
        run_ = std::make_unique<setup::ManualAddressRun>(session_->interface());
        while (!run_->inSlotPhase()) {
            run_->tick();
        }
    }
    void TearDown(const benchmark::State&) override {
        run_.reset();
        session_.reset();
    }

protected:
    std::unique_ptr<bench_support::VirtualInterfaceSession> session_;
    std::unique_ptr<setup::ManualAddressRun> run_;
};

BENCHMARK_F(SetupTick, ManualSlotTick)(benchmark::State& state) {
    for (auto _ : state) {
        run_->tick();
    }
}

BENCHMARK_F(SetupTick, ManualSlotTickAfterANewChoice)(benchmark::State& state) {
    int slot = 0;
    for (auto _ : state) {
        slot = (slot + 1) % setup::kSlotCount;
        run_->select(slot);
        run_->tick();
    }
}

BENCHMARK_F(SetupTick, BaselineStartWithChannelValue)(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParlecInterfaceTransmitStartWithChannelValue(
            session_->handle(), setup::slotSelectChannel(0), setup::kSlotSelected));
    }
}

}  // namespace

BENCHMARK_MAIN();
