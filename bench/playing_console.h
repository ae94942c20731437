#pragma once

#include <cstdint>
#include <memory>

#include "console/dmx_console.h"
#include "sim/virtual_dmx_interface.h"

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

private:
    std::shared_ptr<sim::VirtualDmxInterface> device_;
    std::unique_ptr<console::DmxConsole> console_;
};

}  // namespace console_bench
