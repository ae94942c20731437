#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace testing_support {

// An olad of the test's own: its configuration folder with every plugin but
// the dummy one disabled (so nothing goes out on the network and no device is
// taken), RPC on a loopback port of its own, no web server. olad refuses to
// run as root, so under root it runs as "nobody".
class OladProcess {
public:
    // On a free loopback port, or on `rpcPort` (OLA's own tools know no
    // other port than olad's default: a test that runs them gives that one,
    // in a network namespace of its own).
    explicit OladProcess(std::optional<std::uint16_t> rpcPort = std::nullopt);
    ~OladProcess();
    OladProcess(const OladProcess&) = delete;
    OladProcess& operator=(const OladProcess&) = delete;

    // Starts olad and waits until its RPC port answers. Returns false (the
    // log says why) when it did not within a generous time.
    bool start();
    // SIGTERM, and waits for it to end.
    void stop();

    std::uint16_t rpcPort() const { return rpcPort_; }
    const std::filesystem::path& folder() const { return folder_; }
    // The plugin configurations olad wrote beyond those the test gave it: a
    // plugin this list does not know of, which ran enabled.
    std::vector<std::filesystem::path> unknownPluginFiles() const;

private:
    void writeConfiguration() const;
    bool portAnswers() const;

    std::filesystem::path folder_;
    std::uint16_t rpcPort_ = 0;
    std::optional<pid_t> pid_;
};

}  // namespace testing_support
