// Heap allocations per tick of every timer that paces the line: the console
// tick in the middle of a fade, the firmware transfer tick over a whole file,
// and the ticks of the automatic and manual address setups, each on the
// virtual interface that keeps no records. Every allocation of the process
// goes through the operator new below, which counts it; the baseline is the
// same loop around an empty tick, which must count 0 too. Each timer ticks
// once before it is counted: the virtual interface makes room for the first
// frame of each length once.
//
//   tick_allocations [ticks]
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <variant>
#include <vector>

#include "bench/playing_console.h"
#include "bench/virtual_session.h"
#include "console/console_storage.h"
#include "console/console_tick.h"
#include "firmware/firmware_image.h"
#include "firmware/upgrade_transfer.h"
#include "setup/auto_address_run.h"
#include "setup/manual_address_run.h"
#include "setup/setup_frames.h"

namespace {

std::atomic<std::uint64_t> allocations{0};

void* countedAllocation(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* countedAlignedAllocation(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* block = countedAllocation(size)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return countedAllocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return countedAllocation(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* block = countedAlignedAllocation(size, alignment)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}

namespace {

constexpr int kDefaultTicks = 100000;
// As in the console's benchmarks: every tick moves every chase channel, and
// one tick in 21 changes the step and rebuilds the fade table.
constexpr std::uint16_t kChaseSpeed = 9;
constexpr std::uint16_t kFadeTime = 10;
constexpr std::uint16_t kChunkSize = 512;
constexpr std::uint32_t kBlockDataLength = 4096;
constexpr int kBlocks = 4;
constexpr char kSignature[] = "Torvan product firmware upgrade file\0\n";
constexpr int kFirstAddress = 1;

// Runs `tick` `ticks` times and returns the allocations made meanwhile.
std::uint64_t allocationsDuring(int ticks, const std::function<void()>& tick) {
    const std::uint64_t before = allocations.load();
    for (int i = 0; i < ticks; ++i) {
        tick();
    }
    return allocations.load() - before;
}

void report(const char* what, int ticks, std::uint64_t counted) {
    std::printf("%-58s %10d ticks  %8llu allocations  %.4f per tick\n", what, ticks,
                static_cast<unsigned long long>(counted), static_cast<double>(counted) / ticks);
}

void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

std::vector<std::uint8_t> firmwareBytes() {
    std::vector<std::uint8_t> bytes(kSignature, kSignature + firmware::kSignatureSize);
    bytes.insert(bytes.end(), {0x0A, 0x0B, 0x0C});
    for (int b = 0; b < kBlocks; ++b) {
        bytes.insert(bytes.end(), {0x01, 0x02});
        appendLittleEndian(bytes, kBlockDataLength, 4);
        appendLittleEndian(bytes, kChunkSize, 2);
        bytes.insert(bytes.end(), {0x00, 0x11, 0x22, 0x33, 0x44});
        bytes.resize(bytes.size() + kBlockDataLength, 0x5A);
    }
    return bytes;
}

void consoleTicks(int ticks) {
    console_bench::PlayingConsole chase(kChaseSpeed, kFadeTime);
    console::ConsoleStorage& storage = chase.storage();
    console::runConsoleTick(storage, chase.handle());  // the first tick, which starts the chase
    report("console tick, a chase fading (the tick thread's work)", ticks,
           allocationsDuring(ticks, [&] { console::runConsoleTick(storage, chase.handle()); }));
}

void firmwareTicks(int ticks) {
    bench_support::VirtualInterfaceSession session;
    const std::vector<std::uint8_t> file = firmwareBytes();
    firmware::UpgradeTransfer transfer(session.handle());
    const auto startAgain = [&] {
        firmware::LoadResult loaded = firmware::checkFirmwareBytes("bench.mqv", file);
        transfer.start(std::get<firmware::FirmwareImage>(std::move(loaded)));
    };
    startAgain();
    // Counted apart from the restarts, which load a new file.
    std::uint64_t counted = 0;
    int done = 0;
    while (done < ticks) {
        bool finished = false;
        counted += allocationsDuring(1, [&] {
            finished = transfer.tick() == firmware::TickResult::Finished;
            static_cast<void>(transfer.position());
        });
        ++done;
        if (finished) {
            startAgain();
        }
    }
    report("firmware transfer tick, whole files sent again and again", ticks, counted);
}

void setupTicks(int ticks) {
    bench_support::VirtualInterfaceSession session;
    setup::AutoAddressRun autoRun(session.interface());
    autoRun.start(kFirstAddress);
    autoRun.tick();  // the first frame of its length, for which the line makes room
    report("automatic address setup tick", ticks, allocationsDuring(ticks, [&] {
               if (autoRun.tick() == setup::AutoAddressRun::Tick::Finished) {
                   autoRun.finish();
                   autoRun.start(kFirstAddress);
               }
           }));

    setup::ManualAddressRun manualRun(session.interface());
    manualRun.tick();
    report("manual address setup tick, waiting then slot phase", ticks,
           allocationsDuring(ticks, [&] { manualRun.tick(); }));
    int slot = 0;
    report("manual address setup tick, another fixture chosen each", ticks,
           allocationsDuring(ticks, [&] {
               slot = (slot + 1) % setup::kSlotCount;
               manualRun.select(slot);
               manualRun.tick();
           }));
}

}  // namespace

int main(int argc, char** argv) {
    const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultTicks;
    report("baseline: the same loop around an empty tick", ticks, allocationsDuring(ticks, [] {}));
    consoleTicks(ticks);
    firmwareTicks(ticks);
    setupTicks(ticks);
    return 0;
}
