#pragma once

#include <cstdint>
#include <memory>

#include "bench/virtual_session.h"
#include "console/console_storage.h"
#include "console/dmx_console.h"

namespace console_bench {

// A console playing a chase of two steps, all dark and all full, with a fade
// longer than a step, on a virtual interface that keeps no records: the tick
// does the work it does in use, every tick moving every chase channel.
class PlayingConsole {
public:
    PlayingConsole(std::uint16_t chaseSpeed, std::uint16_t fadeTime);
    ~PlayingConsole();
    PlayingConsole(const PlayingConsole&) = delete;
    PlayingConsole& operator=(const PlayingConsole&) = delete;

    // What the chase plays from, for the tick.
    console::ConsoleStorage& storage() { return storage_; }
    ParlecInterface* handle() const { return session_.handle(); }

private:
    bench_support::VirtualInterfaceSession session_;
    console::ConsoleStorage storage_;
    console::ConsoleSession output_{session_.interface(), storage_};
    std::unique_ptr<console::DmxConsole> console_;
};

}  // namespace console_bench
