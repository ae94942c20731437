/*
 * Sends universes to a local olad and reads them back, as another program on the same server
 * would. Sending keeps one streaming connection between calls and builds a new one when a send
 * fails, so a client survives an olad restart. Fetching opens its own connection each time and
 * runs a private event loop until the answer or a timeout ends it. The two paths share only the
 * port.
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

namespace testing_support {

namespace {

// A fetch olad does not answer within this long has failed.
constexpr unsigned kFetchTimeoutMilliseconds = 10'000;

class Fetch {
public:
    explicit Fetch(ola::io::SelectServer& ss) : ss_(ss) {}

    // The values are set only on success, so a failed fetch leaves the optional empty. The loop is
    // ended either way, or Run would wait for the timeout.
    void done(const ola::client::Result& result, const ola::client::DMXMetadata&,
              const ola::DmxBuffer& buffer) {
        if (result.Success()) {
            const auto* data = buffer.GetRaw();
            // Copied out at its actual size, which may be below 512.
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

bool OlaTestClient::send(unsigned universe, const std::vector<std::uint8_t>& values) {
    const ola::DmxBuffer buffer(values.data(), static_cast<unsigned>(values.size()));
    // Tries the existing connection first; on the first call, or when this send fails, a fresh one
    // is built below.
    if (streaming_ && streaming_->SendDmx(universe, buffer)) {
        return true;
    }
    if (streaming_) {
        streaming_->Stop();
    }
    ola::client::StreamingClient::Options options;
    // Keeps the client from launching an olad of its own when none answers, so only the test's
    // server is ever used.
    options.auto_start = false;
    options.server_port = port_;
    streaming_ = std::make_unique<ola::client::StreamingClient>(options);
    // True means the data was handed to the connection, as streaming brings no confirmation; a
    // caller must check the effect elsewhere.
    return streaming_->Setup() && streaming_->SendDmx(universe, buffer);
}

std::optional<std::vector<std::uint8_t>> OlaTestClient::fetch(unsigned universe) const {
    ola::io::SelectServer ss;
    std::unique_ptr<ola::network::TCPSocket> socket(ola::network::TCPSocket::Connect(
        ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), port_)));
    if (!socket) {
        return std::nullopt;
    }
    // The client works on the socket without owning it. Declared later, it is destroyed first.
    ola::client::OlaClient client(socket.get());
    if (!client.Setup()) {
        return std::nullopt;
    }
    // Without this the loop would not read the socket and the reply would never reach the
    // callback.
    ss.AddReadDescriptor(socket.get());
    Fetch fetch(ss);
    client.FetchDMX(universe, ola::NewSingleCallback(&fetch, &Fetch::done));
    // On a timeout only the loop ends, done has not run, and the result is empty.
    ss.RegisterSingleTimeout(kFetchTimeoutMilliseconds,
                             ola::NewSingleCallback(&ss, &ola::io::SelectServer::Terminate));
    ss.Run();
    // The socket is taken out of the loop before it is destroyed, as the loop outlives it.
    ss.RemoveReadDescriptor(socket.get());
    client.Stop();
    return fetch.values;
}

}  // namespace testing_support
