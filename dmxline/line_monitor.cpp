/*
 * Takes snapshots of the virtual DMX interface and turns them into short texts. A sample gathers
 * the device's present state, adds a readable description of the last frame if there is one, and
 * derives the frame rate from the time and frame count kept from the sample before. The describe
 * functions work only from the values passed to them and never ask the device.
 */
#include "dmxline/line_monitor.h"

#include <chrono>
#include <utility>

#include "dmxline/frame_description.h"

namespace dmxline {

LineMonitor::LineMonitor(std::shared_ptr<sim::VirtualDmxInterface> device)
    : device_(std::move(device)) {}

LineState LineMonitor::sample(sim::Clock::time_point now) {
    LineState state;
    state.mode = device_->mode();
    state.startCode = device_->startCode();
    state.frameLength = device_->frameLength();
    state.framesPutOnLine = device_->framesPutOnLine();
    state.lastFrame = device_->lastFrame();
    state.input = device_->currentInput();
    if (state.lastFrame.has_value()) {
        state.lastFrameDescription =
            describeFrame(state.lastFrame->startCode, state.lastFrame->dmxSlots);
    }
    // The first sample, and one whose time has not moved on, keep the rate at 0, so there is no
    // division by zero. 22 more frames over 0.5 s give 44 frames per second.
    if (previousSample_.has_value() && now > *previousSample_) {
        const std::chrono::duration<double> elapsed = now - *previousSample_;
        state.framesPerSecond =
            static_cast<double>(state.framesPutOnLine - framesAtPreviousSample_) / elapsed.count();
    }
    previousSample_ = now;
    framesAtPreviousSample_ = state.framesPutOnLine;
    return state;
}

std::string describeMode(const LineState& state) {
    using Mode = sim::VirtualDmxInterface::Mode;
    switch (state.mode) {
        case Mode::Transmit:
            return "Transmitting: start code " + hexByte(state.startCode) + ", " +
                   std::to_string(state.frameLength) + " slots";
        case Mode::Receive:
            return "Receiving";
        case Mode::StandBy:
            break;
    }
    return "Stand-by";
}

std::string describeInput(const sim::DmxInput& input) {
    return "mark code " + std::to_string(input.markCode) + ", start code " +
           hexByte(input.startCode) + ", length " + std::to_string(input.dmxSlots.size()) +
           ", interval " + std::to_string(input.interval);
}

}  // namespace dmxline
