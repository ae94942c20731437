#pragma once

#include <cstdint>
#include <optional>

#include "dmx/driven_interface.h"
#include "dmx/universe.h"

namespace setup {

// The manual setup's run. Created with the dialog: the blank setup frame is
// prepared at once. The first 200 ticks of its 25 ms timer send the blank frame
// (the waiting phase); the 200th switches to the slot frame with slot 0 lit, and
// from then on each tick sends one slot frame with the lit slot's select
// channel at 255. The user chooses a slot and gives it an address.
class ManualAddressRun {
public:
    static constexpr std::uint8_t kWaitingTicks = 200;

    struct TickOutcome {
        // Waiting phase: ticks done before this one, for the progress bar.
        std::optional<int> progress;
        // This tick ended the waiting phase: the dialog shows its controls.
        bool slotPhaseBegan = false;
    };

    explicit ManualAddressRun(const dmx::DrivenInterface& interface);

    TickOutcome tick();
    // The interface came back empty: the five seconds of blank frames begin
    // again, as the fixtures saw no frame meanwhile; in the slot phase the slot
    // frame goes back in with every address this run set and the chosen slot
    // lit.
    void restartFrame();
    bool inSlotPhase() const { return countdown_ == 0; }

    // The chosen slot is lit at the next tick.
    void select(int slot);
    // Setup: records the address for the chosen slot and sets its two address
    // channels in the interface's frame; the next tick sends them with the
    // slot lit.
    void setAddress(int address);

    int selectedSlot() const { return selected_; }
    // The address this run last set for the slot, kNoAddress if none.
    int recordedAddress(int slot) const;

private:
    void beginSlotPhase();
    void sendSlotFrame();

    const dmx::DrivenInterface& interface_;
    dmx::UniverseBuffer buffer_{};
    std::uint8_t selected_ = 0;
    std::uint8_t lit_ = 0;
    std::uint8_t countdown_ = kWaitingTicks;
};

}  // namespace setup
