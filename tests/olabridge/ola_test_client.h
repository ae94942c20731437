#pragma once

#include <cstdint>
#include <memory>
#include <optional>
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

}  // namespace testing_support
