// The first firmware load of a process, as every user of ostrum-upgrade meets
// it: a fresh process loads and checks a 64 MiB firmware file as the flasher
// does, next to a fresh process that reads the same file with a plain read()
// into memory fresh from the allocator. Each round runs four fresh processes
// in an order that turns: both kinds with the file in the page cache (warm),
// and both with the file dropped from it first (cold, posix_fadvise
// POSIX_FADV_DONTNEED; it needs the file's pages clean, which they are once
// written out). Each child times its own load; the median of each round's
// ratio is given with its spread.
//
//   first_firmware_load [rounds]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bench/firmware_file.h"
#include "bench/median.h"
#include "bench/spawned_child.h"
#include "firmware/firmware_image.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRounds = 11;
constexpr char kLoadMode[] = "--child-load";
constexpr char kReadMode[] = "--child-read";
constexpr std::size_t kPageSize = 4096;
constexpr int kExitFailed = 1;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int reportTime(double milliseconds) {
    std::printf("%.3f\n", milliseconds);
    return 0;
}

// As ostrum-upgrade loads: a signal may stop the read.
int runLoadChild(const char* path) {
    static std::atomic<int> stopSignal{0};
    const auto start = Clock::now();
    const firmware::LoadResult loaded =
        firmware::loadFirmwareFile(path, [] { return stopSignal.load() != 0; });
    const double elapsed = millisecondsSince(start);
    if (!std::holds_alternative<firmware::FirmwareImage>(loaded)) {
        return kExitFailed;
    }
    return reportTime(elapsed);
}

// The plain way: the file's size, a buffer of it from the allocator, read().
int runReadChild(const char* path) {
    const auto start = Clock::now();
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        return kExitFailed;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer.get() + done, size - done);
        if (got <= 0) {
            return kExitFailed;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    const double elapsed = millisecondsSince(start);
    volatile std::uint8_t last = buffer[size - 1];
    static_cast<void>(last);
    return reportTime(elapsed);
}

// The share of the file's pages in the page cache, from 0 to 1.
double residentShare(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        return -1;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) {
        return -1;
    }
    std::vector<unsigned char> pages((size + kPageSize - 1) / kPageSize);
    const bool known = ::mincore(mapped, size, pages.data()) == 0;
    ::munmap(mapped, size);
    if (!known) {
        return -1;
    }
    const auto resident = std::count_if(pages.begin(), pages.end(), [](unsigned char p) {
        return (p & 1U) != 0;
    });
    return static_cast<double>(resident) / static_cast<double>(pages.size());
}

void dropFromCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

void bringIntoCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> chunk(std::size_t{1} << 20);
    while (fd >= 0 && ::read(fd, chunk.data(), chunk.size()) > 0) {
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

// Runs this program in `mode` on `path` and returns the milliseconds the child
// reported, or nothing when it failed.
std::optional<double> timeChild(const char* self, const char* mode, const std::string& path) {
    const std::optional<bench_support::SpawnedChild> child =
        bench_support::spawnChild(self, {mode, path});
    if (!child) {
        return std::nullopt;
    }
    std::string output;
    char buffer[64];
    for (ssize_t got = 0; (got = ::read(child->output, buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    if (!bench_support::finishChild(*child) || output.empty()) {
        return std::nullopt;
    }
    return std::atof(output.c_str());
}

enum Kind { kLoadWarm, kReadWarm, kLoadCold, kReadCold, kKinds };
constexpr std::array<const char*, kKinds> kKindNames{
    "flasher's load and check, file cached", "plain read(), file cached",
    "flasher's load and check, file dropped", "plain read(), file dropped"};

bool isLoad(int kind) {
    return kind == kLoadWarm || kind == kLoadCold;
}
bool isCold(int kind) {
    return kind == kLoadCold || kind == kReadCold;
}

void printRatio(const char* what, std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    std::printf("%-44s median %.3f, spread %.3f-%.3f, middle half %.3f-%.3f\n", what,
                bench_support::median(ratios), ratios.front(), ratios.back(),
                ratios[ratios.size() / 4], ratios[(ratios.size() * 3) / 4]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], kLoadMode) == 0) {
        return runLoadChild(argv[2]);
    }
    if (argc > 2 && std::strcmp(argv[1], kReadMode) == 0) {
        return runReadChild(argv[2]);
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    const bench_support::FirmwareFile file("ostrum-bench-first-load.mqv");
    std::array<std::vector<double>, kKinds> times;
    std::vector<double> warmRatios;
    std::vector<double> coldRatios;
    std::vector<double> coldResidency;
    for (int round = 0; round < rounds; ++round) {
        std::array<double, kKinds> thisRound{};
        for (int k = 0; k < kKinds; ++k) {
            const int kind = (k + round) % kKinds;
            if (isCold(kind)) {
                dropFromCache(file.path());
                coldResidency.push_back(residentShare(file.path()));
            } else {
                bringIntoCache(file.path());
            }
            const std::optional<double> taken =
                timeChild(argv[0], isLoad(kind) ? kLoadMode : kReadMode, file.path());
            if (!taken) {
                std::fprintf(stderr, "first_firmware_load: a child failed (%s)\n",
                             kKindNames[kind]);
                return kExitFailed;
            }
            thisRound[kind] = *taken;
            times[kind].push_back(*taken);
        }
        std::printf("round %2d: load %7.2f ms, read %7.2f ms cached; load %7.2f ms, read %7.2f ms"
                    " dropped\n",
                    round + 1, thisRound[kLoadWarm], thisRound[kReadWarm], thisRound[kLoadCold],
                    thisRound[kReadCold]);
        warmRatios.push_back(thisRound[kLoadWarm] / thisRound[kReadWarm]);
        coldRatios.push_back(thisRound[kLoadCold] / thisRound[kReadCold]);
    }
    std::printf("64 MiB firmware file, %d rounds of fresh processes, medians\n", rounds);
    for (int kind = 0; kind < kKinds; ++kind) {
        std::printf("%-44s %8.2f ms\n", kKindNames[kind], bench_support::median(times[kind]));
    }
    std::printf("share of the file still cached after the drop: median %.3f\n",
                bench_support::median(coldResidency));
    printRatio("load to plain read, cached, round by round:", warmRatios);
    printRatio("load to plain read, dropped, round by round:", coldRatios);
    return 0;
}
