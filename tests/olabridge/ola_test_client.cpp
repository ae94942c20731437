/*
 * Talks to olad over loopback in three ways: streaming a universe out, fetching one once, and
 * listening to one continuously. OLA delivers answers through callbacks run by a SelectServer, so
 * a fetch runs its loop on the calling thread until the answer or a timeout ends it, whereas a
 * listener registers first and then runs its loop on a thread of its own. What the listener
 * receives crosses to the reading thread under a mutex.
 */
#include "tests/olabridge/ola_test_client.h"

#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/client/StreamingClient.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>

#include <chrono>

namespace testing_support {

namespace {

// A fetch olad does not answer within this long has failed.
constexpr unsigned kFetchTimeoutMilliseconds = 10'000;

class Fetch {
public:
    explicit Fetch(ola::io::SelectServer& ss) : ss_(ss) {}

    void done(const ola::client::Result& result, const ola::client::DMXMetadata&,
              const ola::DmxBuffer& buffer) {
        // A failed answer leaves values empty but still ends the loop, so fetch returns nullopt
        // without waiting for the timeout.
        if (result.Success()) {
            const auto* data = buffer.GetRaw();
            values = std::vector<std::uint8_t>(data, data + buffer.Size());
        }
        ss_.Terminate();
    }

    std::optional<std::vector<std::uint8_t>> values;

private:
    ola::io::SelectServer& ss_;
};

}  // namespace

OlaTestClient::OlaTestClient(std::uint16_t oladPort) : port_(oladPort) {}

OlaTestClient::~OlaTestClient() {
    if (streaming_) {
        streaming_->Stop();
    }
}

// Tries the open connection first; when that fails, as it can after olad restarted, the connection
// is dropped and a new one gets a single attempt.
bool OlaTestClient::send(unsigned universe, const std::vector<std::uint8_t>& values) {
    const ola::DmxBuffer buffer(values.data(), static_cast<unsigned>(values.size()));
    if (streaming_ && streaming_->SendDmx(universe, buffer)) {
        return true;
    }
    if (streaming_) {
        streaming_->Stop();
    }
    ola::client::StreamingClient::Options options;
    // Without this, the OLA client may launch an olad of its own when none answers.
    options.auto_start = false;
    options.server_port = port_;
    streaming_ = std::make_unique<ola::client::StreamingClient>(options);
    return streaming_->Setup() && streaming_->SendDmx(universe, buffer);
}

std::optional<std::vector<std::uint8_t>> OlaTestClient::fetch(unsigned universe) const {
    ola::io::SelectServer ss;
    std::unique_ptr<ola::network::TCPSocket> socket(ola::network::TCPSocket::Connect(
        ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), port_)));
    if (!socket) {
        return std::nullopt;
    }
    ola::client::OlaClient client(socket.get());
    if (!client.Setup()) {
        return std::nullopt;
    }
    ss.AddReadDescriptor(socket.get());
    Fetch fetch(ss);
    client.FetchDMX(universe, ola::NewSingleCallback(&fetch, &Fetch::done));
    // Both this and Fetch::done end Run; if the timeout comes first, values is still empty.
    ss.RegisterSingleTimeout(kFetchTimeoutMilliseconds,
                             ola::NewSingleCallback(&ss, &ola::io::SelectServer::Terminate));
    ss.Run();
    ss.RemoveReadDescriptor(socket.get());
    client.Stop();
    return fetch.values;
}

}  // namespace testing_support

namespace testing_support {

class UniverseListener::Loop {
public:
    explicit Loop(std::uint16_t port)
        : socket_(ola::network::TCPSocket::Connect(
              ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), port))) {}
    ~Loop() {
        if (client_) {
            ss_.RemoveReadDescriptor(socket_.get());
            client_->Stop();
        }
    }

    bool registerFor(unsigned universe) {
        if (!socket_) {
            return false;
        }
        client_ = std::make_unique<ola::client::OlaClient>(socket_.get());
        if (!client_->Setup()) {
            return false;
        }
        // A permanent callback, since olad sends update after update; a single callback would
        // delete itself after its first run.
        client_->SetDMXCallback(ola::NewCallback(this, &Loop::onDmx));
        ss_.AddReadDescriptor(socket_.get());
        client_->RegisterUniverse(universe, ola::client::REGISTER,
                                  ola::NewSingleCallback(this, &Loop::onRegistered));
        return true;
    }
    void run() { ss_.Run(); }
    void stop() { ss_.Terminate(); }

    std::optional<std::vector<std::uint8_t>> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    void onRegistered(const ola::client::Result&) {}
    void onDmx(const ola::client::DMXMetadata&, const ola::DmxBuffer& buffer) {
        std::lock_guard lock(mutex_);
        // Replaces the whole vector: a universe of 24 slots after one of 512 leaves 24 values,
        // with no old levels behind them.
        received_ = std::vector<std::uint8_t>(buffer.GetRaw(), buffer.GetRaw() + buffer.Size());
    }

    // Declaration order matters: client_ holds the raw socket pointer and is destroyed before
    // socket_, and ss_ goes after both.
    ola::io::SelectServer ss_;
    std::unique_ptr<ola::network::TCPSocket> socket_;
    std::unique_ptr<ola::client::OlaClient> client_;
    mutable std::mutex mutex_;
    std::optional<std::vector<std::uint8_t>> received_;
};

UniverseListener::UniverseListener(std::uint16_t oladPort, unsigned universe)
    : loop_(std::make_unique<Loop>(oladPort)) {
    listening_ = loop_->registerFor(universe);
    if (listening_) {
        // The thread starts only after registration, so the SelectServer is set up before another
        // thread runs it.
        thread_ = std::thread([this] {
            loop_->run();
            finished_ = true;
        });
    }
}

std::optional<std::vector<std::uint8_t>> UniverseListener::received() const {
    return loop_->received();
}

UniverseListener::~UniverseListener() {
    // No thread was started when registration failed, and waiting for finished_ would then never
    // end.
    if (!thread_.joinable()) {
        return;
    }
    // A stop asked for before the loop runs is lost: ask until it has ended.
    constexpr auto kAgain = std::chrono::milliseconds(1);
    while (!finished_) {
        loop_->stop();
        std::this_thread::sleep_for(kAgain);
    }
    thread_.join();
}

}  // namespace testing_support
