// Upgrade frames and firmware files:
// - building and sealing one data frame, next to the least any frame build
//   does (clear a frame buffer and copy a full chunk into it);
// - loading and checking a 64 MiB firmware file, in the dialog and as the
//   command-line flasher does, next to the floor (a copy of the same bytes
//   from memory into memory already faulted in), a plain read() of the file
//   into memory already faulted in, and a plain read() into a fresh buffer;
//   and the longest the load goes without asking whether to stop (how soon a
//   signal or a closed window ends it);
// - refusing a 3 GiB file of zeros, with the bytes read before the refusal,
//   next to reading its first page;
// - one transfer tick and the time left, as the flasher takes them, for a
//   file of a million empty blocks next to a file of one block.
//
//   firmware_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//                  --benchmark_enable_random_interleaving=true  (one command line)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "bench/firmware_file.h"
#include "firmware/firmware_image.h"
#include "firmware/upgrade_frame.h"
#include "firmware/upgrade_transfer.h"

namespace {

constexpr std::size_t kFirmwareFileSize = bench_support::kFirmwareFileSize;
constexpr std::uint16_t kChunkSize = bench_support::kFirmwareChunkSize;
constexpr const char* kSignature = bench_support::kFirmwareSignature;
using bench_support::appendLittleEndian;

const bench_support::FirmwareFile& firmwareFile() {
    static const bench_support::FirmwareFile file;
    return file;
}

void BM_BuildAndSealUpgradeFrame(benchmark::State& state) {
    std::array<std::uint8_t, firmware::kDataAreaSize> chunk{};
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<std::uint8_t>(i * 7);
    }
    const firmware::FrameHeader header{{0x0A, 0x0B, 0x0C}, 0x02, 0x03};
    std::uint32_t offset = 0;
    for (auto _ : state) {
        firmware::UpgradeFrame frame = firmware::makeDataFrame(header, offset, chunk);
        firmware::sealFrame(frame);
        benchmark::DoNotOptimize(frame);
        offset += kChunkSize;
    }
}
BENCHMARK(BM_BuildAndSealUpgradeFrame);

void BM_BaselineClearFrameAndCopyChunk(benchmark::State& state) {
    std::array<std::uint8_t, firmware::kDataAreaSize> chunk{};
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<std::uint8_t>(i * 7);
    }
    for (auto _ : state) {
        firmware::UpgradeFrame frame{};
        benchmark::DoNotOptimize(frame);
        std::memcpy(frame.data() + firmware::kDataAreaOffset, chunk.data(), chunk.size());
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_BaselineClearFrameAndCopyChunk);

void BM_LoadAndCheck64MiBFirmwareFile(benchmark::State& state) {
    const std::string path = firmwareFile().path();
    for (auto _ : state) {
        firmware::LoadResult loaded = firmware::loadFirmwareFile(path);
        if (!std::holds_alternative<firmware::FirmwareImage>(loaded)) {
            state.SkipWithError("the file was refused");
            break;
        }
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFirmwareFileSize));
}
BENCHMARK(BM_LoadAndCheck64MiBFirmwareFile)->Unit(benchmark::kMillisecond);

// As the command-line flasher loads: a signal may stop the read.
void BM_FlasherLoadAndCheck64MiBFirmwareFile(benchmark::State& state) {
    const std::string path = firmwareFile().path();
    static std::atomic<int> stopSignal{0};
    for (auto _ : state) {
        firmware::LoadResult loaded =
            firmware::loadFirmwareFile(path, [] { return stopSignal.load() != 0; });
        if (!std::holds_alternative<firmware::FirmwareImage>(loaded)) {
            state.SkipWithError("the file was refused");
            break;
        }
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFirmwareFileSize));
}
BENCHMARK(BM_FlasherLoadAndCheck64MiBFirmwareFile)->Unit(benchmark::kMillisecond);

// A block of the file's size already in memory: every page touched once.
std::unique_ptr<std::uint8_t[]> faultedInBuffer() {
    auto buffer = std::make_unique<std::uint8_t[]>(kFirmwareFileSize);
    std::memset(buffer.get(), 1, kFirmwareFileSize);
    return buffer;
}

void readWholeFile(const std::string& path, std::uint8_t* into) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t done = 0;
    while (done < kFirmwareFileSize) {
        const ssize_t count = ::read(fd, into + done, kFirmwareFileSize - done);
        if (count <= 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    ::close(fd);
}

// The floor: the file's bytes, already in memory, copied into memory that is
// already faulted in. No load can be faster than this.
void BM_BaselineCopy64MiBInMemory(benchmark::State& state) {
    const std::unique_ptr<std::uint8_t[]> source = faultedInBuffer();
    readWholeFile(firmwareFile().path(), source.get());
    const std::unique_ptr<std::uint8_t[]> target = faultedInBuffer();
    for (auto _ : state) {
        std::memcpy(target.get(), source.get(), kFirmwareFileSize);
        benchmark::DoNotOptimize(target.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFirmwareFileSize));
}
BENCHMARK(BM_BaselineCopy64MiBInMemory)->Unit(benchmark::kMillisecond);

// A plain read() of the file into a buffer already in memory: what the
// system's read costs above the copy.
void BM_BaselineRead64MiBIntoBufferInMemory(benchmark::State& state) {
    const std::string path = firmwareFile().path();
    const std::unique_ptr<std::uint8_t[]> buffer = faultedInBuffer();
    for (auto _ : state) {
        readWholeFile(path, buffer.get());
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFirmwareFileSize));
}
BENCHMARK(BM_BaselineRead64MiBIntoBufferInMemory)->Unit(benchmark::kMillisecond);

// A plain read() into a buffer freshly taken from the allocator, as a loader
// without its own allocation would do: each 4 KiB page faults on its first
// write.
void BM_PlainRead64MiBIntoFreshBuffer(benchmark::State& state) {
    const std::string path = firmwareFile().path();
    for (auto _ : state) {
        auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kFirmwareFileSize);
        readWholeFile(path, buffer.get());
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFirmwareFileSize));
}
BENCHMARK(BM_PlainRead64MiBIntoFreshBuffer)->Unit(benchmark::kMillisecond);

void BM_LongestLoadStretchWithoutAStopCheck(benchmark::State& state) {
    const std::string path = firmwareFile().path();
    using Clock = std::chrono::steady_clock;
    Clock::duration longest{};
    for (auto _ : state) {
        Clock::time_point last = Clock::now();
        firmware::LoadResult loaded = firmware::loadFirmwareFile(path, [&] {
            const Clock::time_point now = Clock::now();
            longest = std::max(longest, now - last);
            last = now;
            return false;
        });
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["longest_stretch_ms"] =
        std::chrono::duration<double, std::milli>(longest).count();
}
BENCHMARK(BM_LongestLoadStretchWithoutAStopCheck)->Unit(benchmark::kMillisecond);

constexpr std::uint64_t kLargeBadFileSize = 3ULL * 1024 * 1024 * 1024;

// A sparse 3 GiB file of zeros: no firmware signature.
class ZeroFile {
public:
    ZeroFile() : path_(std::filesystem::temp_directory_path() / "ostrum-bench-3gib-zeros.mqv") {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0 && ::ftruncate(fd, static_cast<off_t>(kLargeBadFileSize)) != 0) {
            std::filesystem::remove(path_);
        }
        ::close(fd);
    }
    ~ZeroFile() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

std::uint64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return 0;
}

void BM_Refuse3GiBFileOfZeros(benchmark::State& state) {
    static const ZeroFile file;
    std::uint64_t read = 0;
    for (auto _ : state) {
        const std::uint64_t before = bytesReadSoFar();
        firmware::LoadResult loaded = firmware::loadFirmwareFile(file.path());
        read = bytesReadSoFar() - before;
        if (!std::holds_alternative<firmware::LoadError>(loaded)) {
            state.SkipWithError("the file was taken");
            break;
        }
        benchmark::DoNotOptimize(loaded);
    }
    // /proc/self/io's reading itself counts too: a few hundred bytes.
    state.counters["bytes_read"] = static_cast<double>(read);
}
BENCHMARK(BM_Refuse3GiBFileOfZeros)->Unit(benchmark::kMicrosecond);

void BM_BaselineReadFirstPageOf3GiBFile(benchmark::State& state) {
    static const ZeroFile file;
    std::array<std::uint8_t, 4096> page{};
    for (auto _ : state) {
        const int fd = ::open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::read(fd, page.data(), page.size()));
        ::close(fd);
    }
}
BENCHMARK(BM_BaselineReadFirstPageOf3GiBFile)->Unit(benchmark::kMicrosecond);

// A firmware file of `blocks` blocks of `dataLength` bytes each.
std::vector<std::uint8_t> blocksFile(std::size_t blocks, std::uint32_t dataLength) {
    std::vector<std::uint8_t> bytes(kSignature, kSignature + firmware::kSignatureSize);
    bytes.insert(bytes.end(), {0x0A, 0x0B, 0x0C});
    for (std::size_t b = 0; b < blocks; ++b) {
        bytes.insert(bytes.end(), {0x01, 0x02});
        appendLittleEndian(bytes, dataLength, 4);
        appendLittleEndian(bytes, kChunkSize, 2);
        bytes.insert(bytes.end(), {0x00, 0x11, 0x22, 0x33, 0x44});
        bytes.resize(bytes.size() + dataLength, 0x5A);
    }
    return bytes;
}

// What the flasher does each tick: the tick, then the time left for its
// progress line. No interface is open, so the transfers to it return at once
// and the figure is the transfer's own work.
void transferTicks(benchmark::State& state, const std::vector<std::uint8_t>& file) {
    firmware::UpgradeTransfer transfer(nullptr);
    const auto startAgain = [&] {
        firmware::LoadResult loaded = firmware::checkFirmwareBytes("bench.mqv", file);
        transfer.start(std::get<firmware::FirmwareImage>(std::move(loaded)));
    };
    startAgain();
    for (auto _ : state) {
        if (transfer.tick() == firmware::TickResult::Finished) {
            state.PauseTiming();
            startAgain();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(transfer.position());
    }
}

void BM_TransferTickAMillionEmptyBlocks(benchmark::State& state) {
    // One byte of data in a last block, so that every empty block before it
    // is sent: empty blocks after the last data never are.
    static const std::vector<std::uint8_t> file = [] {
        std::vector<std::uint8_t> bytes = blocksFile(1000000, 0);
        const std::vector<std::uint8_t> last = blocksFile(1, 1);
        bytes.insert(bytes.end(), last.begin() + firmware::kFileHeadSize, last.end());
        return bytes;
    }();
    transferTicks(state, file);
}
BENCHMARK(BM_TransferTickAMillionEmptyBlocks);

void BM_BaselineTransferTickOneBlock(benchmark::State& state) {
    static const std::vector<std::uint8_t> file = blocksFile(1, 0xFFFFFF);
    transferTicks(state, file);
}
BENCHMARK(BM_BaselineTransferTickOneBlock);

}  // namespace

BENCHMARK_MAIN();
