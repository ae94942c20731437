// How fast a change of an OLA universe reaches the line through
// ostrum-ola-bridge, beside the bare OLA round trip between two clients in the
// same run, and what the bridge costs in CPU at a steady 44 frames a second
// and with nothing changing, beside a bare OLA client that receives the same
// universe on the same 44 Hz frame timer the bridge keeps (and does nothing
// on it): the bridge's own work is the difference.
//
// An olad of its own (as the tests start it), the bridge on its own thread on
// the virtual interface, a sender through OLA's streaming client. Each change
// is timed from the send to the frame the virtual interface put on the line
// (its own record of the frame's time), and from the send to the bare
// receiver's callback.
//
//   ola_bridge_timing [--changes N] [--seconds S] [--idle-seconds S]
#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/io/Descriptor.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>
#include <pthread.h>
#include <time.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "bench/median.h"
#include "olabridge/frame_timer.h"
#include "olabridge/interface_link.h"
#include "olabridge/ola_bridge.h"
#include "parlec/parlec.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"
#include "tests/olabridge/ola_test_client.h"
#include "tests/olabridge/olad_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr unsigned kBridgedUniverse = 1;
constexpr unsigned kBareUniverse = 3;
constexpr std::size_t kChannels = 512;
constexpr int kDefaultChanges = 500;
constexpr double kDefaultSeconds = 10.0;
constexpr double kDefaultIdleSeconds = 10.0;
constexpr double kSteadyFramesPerSecond = 44.0;
// Changes far enough apart that each is timed alone.
constexpr auto kBetweenChanges = 10ms;
// The bridge starts frames on its own clock: a pause of a random share of a
// frame period more spreads the changes over the frame, as a sender's are.
constexpr std::uint32_t kSeed = 29;
constexpr auto kArrivalPatience = 5s;
constexpr auto kPollPeriod = 100us;
constexpr double kPercentile99 = 0.99;
constexpr double kPercent = 100.0;

double microseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[index];
}

// The interfaces plugged in, with no arrivals and removals to report: the
// benchmark never pulls the interface.
class PresentOnly : public dmx::InterfaceWatch {
public:
    explicit PresentOnly(dmx::InterfaceIdentity interface) : interface_(std::move(interface)) {}
    std::vector<dmx::InterfaceIdentity> present() const override { return {interface_}; }
    int fileDescriptor() const override { return -1; }
    std::vector<dmx::InterfaceEvent> takeEvents() override { return {}; }

private:
    dmx::InterfaceIdentity interface_;
};

// A second OLA client registered for a universe, on its own thread: the time
// each value of channel 1 and 2 arrived. It keeps the bridge's frame timer and
// takes each due frame, as the bridge does before its frame's work.
class BareReceiver {
public:
    explicit BareReceiver(std::uint16_t port)
        : socket_(ola::network::TCPSocket::Connect(
              ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), port))),
          client_(socket_.get()),
          frameTimer_(olabridge::lineFrameTimer()),
          frameDescriptor_(frameTimer_->fileDescriptor()) {
        client_.Setup();
        client_.SetDMXCallback(ola::NewCallback(this, &BareReceiver::onDmx));
        ss_.AddReadDescriptor(socket_.get());
        frameDescriptor_.SetOnData(ola::NewCallback(this, &BareReceiver::onFrameDue));
        ss_.AddReadDescriptor(&frameDescriptor_);
        client_.RegisterUniverse(kBareUniverse, ola::client::REGISTER,
                                 ola::NewSingleCallback(this, &BareReceiver::onRegistered));
        thread_ = std::thread([this] {
            clockid_t clock{};
            pthread_getcpuclockid(pthread_self(), &clock);
            cpuClock_ = clock;
            ss_.Run();
        });
    }
    ~BareReceiver() {
        ss_.Terminate();
        thread_.join();
        ss_.RemoveReadDescriptor(&frameDescriptor_);
        ss_.RemoveReadDescriptor(socket_.get());
    }

    std::optional<Clock::time_point> arrivalOf(int mark) const {
        std::lock_guard lock(mutex_);
        if (lastMark_ != mark) {
            return std::nullopt;
        }
        return lastArrival_;
    }
    clockid_t cpuClock() const { return cpuClock_; }

private:
    void onRegistered(const ola::client::Result&) {}
    void onFrameDue() { (void)frameTimer_->takeDue(); }
    void onDmx(const ola::client::DMXMetadata&, const ola::DmxBuffer& buffer) {
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        lastMark_ = buffer.Get(0) | (buffer.Get(1) << 8);
        lastArrival_ = now;
    }

    ola::io::SelectServer ss_;
    std::unique_ptr<ola::network::TCPSocket> socket_;
    ola::client::OlaClient client_;
    std::unique_ptr<olabridge::FrameTimer> frameTimer_;
    ola::io::UnmanagedFileDescriptor frameDescriptor_;
    std::thread thread_;
    std::atomic<clockid_t> cpuClock_{};
    mutable std::mutex mutex_;
    int lastMark_ = -1;
    Clock::time_point lastArrival_{};
};

// A universe that carries the change's number in channels 1 and 2.
std::vector<std::uint8_t> markedUniverse(int mark) {
    std::vector<std::uint8_t> values(kChannels, 0);
    values[0] = static_cast<std::uint8_t>(mark & 0xFF);
    values[1] = static_cast<std::uint8_t>(mark >> 8);
    values[kChannels - 1] = static_cast<std::uint8_t>(mark);
    return values;
}

std::optional<Clock::time_point> frameTimeOf(const sim::VirtualDmxInterface& device,
                                             const std::vector<std::uint8_t>& values) {
    const auto frame = device.lastFrame();
    if (frame.has_value() && frame->dmxSlots == values) {
        return frame->time;
    }
    return std::nullopt;
}

template <typename Arrival>
std::optional<Clock::time_point> waitFor(Arrival arrival) {
    const auto deadline = Clock::now() + kArrivalPatience;
    while (Clock::now() < deadline) {
        if (const auto time = arrival()) {
            return time;
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
    return std::nullopt;
}

double threadSeconds(clockid_t clock) {
    timespec spent{};
    clock_gettime(clock, &spent);
    return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) * 1e-9;
}

void printLatencies(const char* what, const std::vector<double>& values) {
    std::printf("%-44s median %8.1f us   p99 %8.1f us   (%zu changes)\n", what,
                bench_support::median(values), percentile(values, kPercentile99), values.size());
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times OLA universe changes through ostrum-ola-bridge to the virtual line."};
    int changes = kDefaultChanges;
    double seconds = kDefaultSeconds;
    app.add_option("--changes", changes, "changes timed")->check(CLI::Range(10, 100000));
    app.add_option("--seconds", seconds, "seconds of steady 44 frames a second")
        ->check(CLI::Range(1.0, 600.0));
    double idleSeconds = kDefaultIdleSeconds;
    app.add_option("--idle-seconds", idleSeconds, "seconds with nothing changing")
        ->check(CLI::Range(1.0, 600.0));
    CLI11_PARSE(app, argc, argv);
    std::signal(SIGPIPE, SIG_IGN);

    testing_support::OladProcess olad;
    if (!olad.start()) {
        std::fprintf(stderr, "olad did not start\n");
        return 1;
    }
    auto device = std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId);
    device->setRecordLimit(0);
    device->setFrameRecordLimit(0);
    const std::string path = sim::Bus::instance().plug(device);
    dmx::DrivenInterface driven;
    if (!driven.open(path).opened()) {
        std::fprintf(stderr, "the virtual interface did not open\n");
        return 1;
    }
    dmx::InterfaceIdentity interface;
    interface.path = path;
    PresentOnly watch(interface);
    olabridge::BridgeSettings settings;
    settings.outputUniverse = kBridgedUniverse;
    settings.oladPort = olad.rpcPort();
    olabridge::OlaBridge bridge(settings, watch, driven, interface, [](const std::string&) {});
    if (!bridge.connectToOlad()) {
        std::fprintf(stderr, "the bridge did not connect\n");
        return 1;
    }
    std::atomic<clockid_t> bridgeClock{};
    std::thread bridgeThread([&] {
        clockid_t clock{};
        pthread_getcpuclockid(pthread_self(), &clock);
        bridgeClock = clock;
        bridge.run();
    });
    BareReceiver bare(olad.rpcPort());
    testing_support::OlaTestClient sender(olad.rpcPort());

    // Until both listen, a change may be lost: warm up until one arrives.
    const auto first = markedUniverse(0);
    waitFor([&]() -> std::optional<Clock::time_point> {
        sender.send(kBridgedUniverse, first);
        sender.send(kBareUniverse, first);
        std::this_thread::sleep_for(kBetweenChanges);
        if (frameTimeOf(*device, first) && bare.arrivalOf(0)) {
            return Clock::now();
        }
        return std::nullopt;
    });

    std::vector<double> bridged;
    std::vector<double> roundTrip;
    std::mt19937 random(kSeed);
    std::uniform_real_distribution<double> phase(0.0, 1.0);
    // The two take turns at going first: the first after a pause meets a
    // machine that has dozed off.
    for (int mark = 1; mark <= changes; ++mark) {
        const auto values = markedUniverse(mark);
        const auto timeBridged = [&] {
            const auto sent = Clock::now();
            sender.send(kBridgedUniverse, values);
            if (const auto onLine = waitFor([&] { return frameTimeOf(*device, values); })) {
                bridged.push_back(microseconds(*onLine - sent));
            }
        };
        const auto timeBare = [&] {
            const auto sent = Clock::now();
            sender.send(kBareUniverse, values);
            if (const auto arrived = waitFor([&] { return bare.arrivalOf(mark); })) {
                roundTrip.push_back(microseconds(*arrived - sent));
            }
        };
        if (mark % 2 == 0) {
            timeBridged();
            timeBare();
        } else {
            timeBare();
            timeBridged();
        }
        std::this_thread::sleep_for(kBetweenChanges + olabridge::kFramePeriod * phase(random));
    }

    // Steady 44 frames a second into both universes.
    const double bridgeBefore = threadSeconds(bridgeClock);
    const double bareBefore = threadSeconds(bare.cpuClock());
    const auto start = Clock::now();
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / kSteadyFramesPerSecond));
    const int frames = static_cast<int>(seconds * kSteadyFramesPerSecond);
    for (int frame = 0; frame < frames; ++frame) {
        const auto values = markedUniverse(changes + 1 + frame);
        sender.send(kBridgedUniverse, values);
        sender.send(kBareUniverse, values);
        std::this_thread::sleep_until(start + period * (frame + 1));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double bridgeCpu = threadSeconds(bridgeClock) - bridgeBefore;
    const double bareCpu = threadSeconds(bare.cpuClock()) - bareBefore;

    // Nothing changing: the bridge keeps the line fed, the bare client its timer.
    const double idleBridgeBefore = threadSeconds(bridgeClock);
    const double idleBareBefore = threadSeconds(bare.cpuClock());
    const auto idleStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    const double idleWall = std::chrono::duration<double>(Clock::now() - idleStart).count();
    const double idleBridgeCpu = threadSeconds(bridgeClock) - idleBridgeBefore;
    const double idleBareCpu = threadSeconds(bare.cpuClock()) - idleBareBefore;

    bridge.requestStop();
    bridgeThread.join();
    driven.close();

    printLatencies("OLA change to the frame on the line, bridge", bridged);
    printLatencies("bare OLA round trip, client to client", roundTrip);
    std::printf("CPU at 44 frames a second for %.1f s: bridge %.2f %%, bare OLA receiver %.2f %%\n",
                wall, kPercent * bridgeCpu / wall, kPercent * bareCpu / wall);
    std::printf("CPU with nothing changing for %.1f s: bridge %.2f %%, bare OLA receiver %.2f %%\n",
                idleWall, kPercent * idleBridgeCpu / idleWall, kPercent * idleBareCpu / idleWall);
    return 0;
}
