#pragma once

#include <cstdint>

#include "dmx/driven_interface.h"

namespace setup {

// The automatic setup's run: one first address for all fixtures, put on the
// line as 255 first-address frames, one per tick of the dialog's 50 ms timer.
class AutoAddressRun {
public:
    static constexpr std::uint8_t kFrameCount = 255;

    enum class Tick {
        Idle,      // no run: nothing was sent
        Sending,   // one frame went out; more follow
        Finished,  // the last frame went out: time for the end message
    };

    explicit AutoAddressRun(const dmx::DrivenInterface& interface) : interface_(interface) {}

    // Setup: the two address channels are set before the 2-channel frame is
    // selected, so the first frame already carries the address.
    void start(int firstAddress);
    Tick tick();
    // The interface came back empty: a run in progress puts its address frame
    // back and sends all its frames again; an idle one has nothing to put back.
    void restartFrame();
    // After the user has confirmed the end message.
    void finish();

    bool sending() const { return countdown_ != 0; }
    // Frames sent in the current run; 0 when idle.
    int framesSent() const { return sending() ? kFrameCount - countdown_ : 0; }

private:
    const dmx::DrivenInterface& interface_;
    std::uint8_t countdown_ = 0;
    int firstAddress_ = 0;
};

}  // namespace setup
