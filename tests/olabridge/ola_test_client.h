#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ola::client {
class StreamingClient;
}

namespace testing_support {

// Another program on olad, as the tests need one: it sends a universe through
// OLA's streaming client and reads one back through OLA's client.
class OlaTestClient {
public:
    explicit OlaTestClient(std::uint16_t oladPort);
    ~OlaTestClient();
    OlaTestClient(const OlaTestClient&) = delete;
    OlaTestClient& operator=(const OlaTestClient&) = delete;

    // Sends the values to the universe; connects (again) first when needed.
    bool send(unsigned universe, const std::vector<std::uint8_t>& values);
    // The universe's values as olad holds them now; nullopt when olad has
    // none or does not answer.
    std::optional<std::vector<std::uint8_t>> fetch(unsigned universe) const;

private:
    std::uint16_t port_;
    std::unique_ptr<ola::client::StreamingClient> streaming_;
};

// A program that registers for a universe with olad and keeps what olad
// sends it, as a monitor or a recorder does; on its own thread.
class UniverseListener {
public:
    // Connects and registers; listening() says whether both worked.
    UniverseListener(std::uint16_t oladPort, unsigned universe);
    ~UniverseListener();
    UniverseListener(const UniverseListener&) = delete;
    UniverseListener& operator=(const UniverseListener&) = delete;

    bool listening() const { return listening_; }
    // The values olad sent last; nullopt while it sent none.
    std::optional<std::vector<std::uint8_t>> received() const;

private:
    class Loop;

    std::unique_ptr<Loop> loop_;
    bool listening_ = false;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace testing_support
