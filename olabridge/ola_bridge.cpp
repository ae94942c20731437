#include "olabridge/ola_bridge.h"

#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/io/Descriptor.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>

#include <chrono>
#include <utility>

#include "olabridge/input_schedule.h"
#include "dmx/held_interface.h"
#include "olabridge/interface_link.h"

namespace olabridge {

namespace {

// How often the bridge tries olad again once it went away, and a returned
// interface that could not be opened yet.
constexpr unsigned kRetryMilliseconds = 1000;
constexpr std::chrono::milliseconds kRetryPeriod{kRetryMilliseconds};

// A frame reads no more of olad's messages than this before it goes out, so
// an olad that sends faster than the bridge reads cannot hold the line back.
constexpr unsigned kMostReadsPerFrame = 4096;

}  // namespace

class OlaBridge::Loop : public dmx::InterfaceFollower {
public:
    Loop(BridgeSettings settings, dmx::InterfaceWatch& watch, dmx::DrivenInterface& interface,
         dmx::InterfaceIdentity identity, Say say, std::unique_ptr<FrameTimer> frameTimer)
        : settings_(settings),
          watch_(watch),
          interface_(interface),
          held_(watch, interface),
          say_(std::move(say)),
          watchDescriptor_(watch.fileDescriptor()),
          frameTimer_(std::move(frameTimer)),
          frameDescriptor_(frameTimer_->fileDescriptor()),
          link_(interface) {
        held_.hold(std::move(identity));
    }

    ~Loop() {
        closing_ = true;
        dropConnection();
        if (watch_.fileDescriptor() >= 0) {
            ss_.RemoveReadDescriptor(&watchDescriptor_);
        }
        if (stopDescriptor_) {
            ss_.RemoveReadDescriptor(stopDescriptor_.get());
        }
        if (frameTimerWatched_) {
            ss_.RemoveReadDescriptor(&frameDescriptor_);
        }
    }

    bool connectFirstTime() {
        if (!connect()) {
            return false;
        }
        say_("connected to olad on port " + std::to_string(settings_.oladPort));
        return true;
    }

    void stopWhenReadable(int fd) {
        stopDescriptor_ = std::make_unique<ola::io::UnmanagedFileDescriptor>(fd);
        stopDescriptor_->SetOnData(ola::NewCallback(&ss_, &ola::io::SelectServer::Terminate));
        ss_.AddReadDescriptor(stopDescriptor_.get());
    }

    void run() {
        if (watch_.fileDescriptor() >= 0) {
            watchDescriptor_.SetOnData(ola::NewCallback(this, &Loop::onWatchReadable));
            ss_.AddReadDescriptor(&watchDescriptor_);
        }
        frameDescriptor_.SetOnData(ola::NewCallback(this, &Loop::onFrameTimer));
        ss_.AddReadDescriptor(&frameDescriptor_);
        frameTimerWatched_ = true;
        ss_.Run();
        if (present()) {
            link_.standBy();
        }
    }

    void requestStop() { ss_.Terminate(); }

private:
    // olad's side.

    bool connect() {
        socket_.reset(ola::network::TCPSocket::Connect(ola::network::IPV4SocketAddress(
            ola::network::IPV4Address::Loopback(), settings_.oladPort)));
        if (!socket_) {
            return false;
        }
        socket_->SetNoDelay();
        client_ = std::make_unique<ola::client::OlaClient>(socket_.get());
        if (!client_->Setup()) {
            client_.reset();
            socket_.reset();
            return false;
        }
        // The client runs the handler once olad goes (and the handler then
        // deletes itself), but never deletes one it did not run.
        closeHandler_.reset(ola::NewSingleCallback(this, &Loop::onOladClosed));
        client_->SetCloseHandler(closeHandler_.get());
        client_->SetDMXCallback(ola::NewCallback(this, &Loop::onDmx));
        ss_.AddReadDescriptor(socket_.get());
        connected_ = true;
        // Registering for the input universe too keeps it in olad while the
        // bridge publishes into it.
        for (const auto& universe : {settings_.outputUniverse, settings_.inputUniverse}) {
            if (universe.has_value()) {
                client_->RegisterUniverse(
                    *universe, ola::client::REGISTER,
                    ola::NewSingleCallback(this, &Loop::onRegistered, *universe));
            }
        }
        if (settings_.outputUniverse.has_value()) {
            client_->FetchDMX(*settings_.outputUniverse,
                              ola::NewSingleCallback(this, &Loop::onFetched));
        }
        inputSchedule_.forget();
        return true;
    }

    void onRegistered(unsigned universe, const ola::client::Result& result) {
        if (!result.Success()) {
            say_("olad refused universe " + std::to_string(universe) + ": " + result.Error());
        }
    }

    void onOladClosed() {
        (void)closeHandler_.release();  // ran: it deletes itself
        if (closing_) {
            return;
        }
        connected_ = false;
        haveUniverse_ = false;
        say_("olad went away; the interface is in stand-by until olad is back");
        if (present()) {
            link_.standBy();
        }
        // Not from inside the client's own call.
        ss_.Execute(ola::NewSingleCallback(this, &Loop::dropConnection));
        ss_.RegisterRepeatingTimeout(kRetryMilliseconds, ola::NewCallback(this, &Loop::retryOlad));
    }

    void dropConnection() {
        // The loop must let go of the socket before it is deleted. The client goes next, since it
        // holds pointers to the socket and the close handler. After onOladClosed the handler is
        // already released, so the last reset does nothing.
        if (socket_) {
            ss_.RemoveReadDescriptor(socket_.get());
        }
        client_.reset();
        socket_.reset();
        closeHandler_.reset();
    }

    // Returns whether to try again.
    bool retryOlad() {
        // client_ is still set if the deferred dropConnection hasn't run yet, and connecting then
        // would replace a client that is still registered. Returning true keeps the one-second
        // timer going, false ends it.
        if (client_ || !connect()) {
            return true;
        }
        say_("connected to olad again");
        return false;
    }

    void takeUniverse(const ola::DmxBuffer& buffer) {
        universe_.fill(0);
        unsigned length = universe_.size();
        buffer.Get(universe_.data(), &length);
        haveUniverse_ = true;
    }

    void onDmx(const ola::client::DMXMetadata& metadata, const ola::DmxBuffer& buffer) {
        // The bridge is registered for the input universe too, and what it publishes there must
        // not reach the output.
        if (settings_.outputUniverse == metadata.universe) {
            takeUniverse(buffer);
        }
    }

    // The universe as olad holds it when the bridge connects: the interface
    // goes on with it at once instead of waiting for the next change.
    void onFetched(const ola::client::Result& result, const ola::client::DMXMetadata&,
                   const ola::DmxBuffer& buffer) {
        // An update through onDmx can arrive before the reply to the fetch; haveUniverse_ then
        // keeps the reply from replacing it.
        if (result.Success() && buffer.Size() > 0 && !haveUniverse_) {
            takeUniverse(buffer);
        }
    }

    void publish(const ReceivedFrame& frame) {
        ola::DmxBuffer buffer(frame.data(), static_cast<unsigned>(frame.size()));
        // onFrameTick calls this only while connected_ is true and an input universe is set, which
        // both dereferences rely on.
        client_->SendDMX(*settings_.inputUniverse, buffer, ola::client::SendDMXArgs());
    }

    // Reads what olad has handed over and the event loop has not read yet:
    // the frame then carries the newest universe, not one from a backlog.
    void takeWhatOladSent() {
        for (unsigned reads = 0;
             connected_ && socket_ && socket_->DataRemaining() > 0 && reads < kMostReadsPerFrame;
             ++reads) {
            socket_->PerformRead();
        }
    }

    // The frame clock's side.

    void onFrameTimer() {
        if (const auto due = frameTimer_->takeDue()) {
            onFrameDue(*due);
        }
    }

    // One frame start per frame period, carrying the newest universe; then
    // the input, published when it changed or has gone a while unpublished.
    void onFrameDue(std::chrono::steady_clock::time_point now) {
        if (!present()) {
            retryReturn(now);
            return;
        }
        takeWhatOladSent();
        if (!connected_) {
            return;
        }
        if (settings_.outputUniverse.has_value() && haveUniverse_) {
            noteTransfer(link_.sendUniverse(universe_));
        }
        if (settings_.inputUniverse.has_value() && present()) {
            const auto frame = link_.pollInput();
            noteTransfer(!link_.failed());
            if (frame.has_value() && inputSchedule_.due(*frame, now)) {
                publish(*frame);
            }
        }
    }

    // The interface's side: followed as the program's held interface is.

    bool present() const { return !interface_.lost(); }

    void onWatchReadable() { held_.handle(watch_.takeEvents()); }

    // A refused transfer with no word of a removal: the interface looks
    // whether it is still plugged in, so that a system without device events
    // does not leave the bridge writing into nothing.
    void noteTransfer(bool done) {
        if (!done) {
            interface_.transferRefused();
        }
    }

    void interfaceLost() override {
        link_.forgetInterface();
        lastReturnTry_ = std::chrono::steady_clock::now();
        say_("the interface was unplugged; waiting for it to be plugged in again");
    }

    void interfaceBack() override {
        say_("the interface is back");
        // The next frame puts the whole universe on the line again: the
        // interface lost its frame image with its power.
        link_.forgetInterface();
    }

    // A return that did not open when it arrived (its node's permissions not
    // set yet, say) is tried again every second while it is plugged in.
    void retryReturn(std::chrono::steady_clock::time_point now) {
        if (now - lastReturnTry_ < kRetryPeriod) {
            return;
        }
        lastReturnTry_ = now;
        for (const dmx::InterfaceIdentity& plugged : watch_.present()) {
            held_.handle({dmx::InterfaceEventKind::Arrived, plugged});
        }
    }

    BridgeSettings settings_;
    dmx::InterfaceWatch& watch_;
    dmx::DrivenInterface& interface_;
    dmx::HeldInterface held_;
    Say say_;

    // Declared before the socket, client and descriptors, so that it is destroyed after them.
    ola::io::SelectServer ss_;
    std::unique_ptr<ola::network::TCPSocket> socket_;
    std::unique_ptr<ola::client::OlaClient> client_;
    std::unique_ptr<ola::SingleUseCallback0<void>> closeHandler_;
    bool connected_ = false;
    bool closing_ = false;

    ola::io::UnmanagedFileDescriptor watchDescriptor_;
    std::unique_ptr<ola::io::UnmanagedFileDescriptor> stopDescriptor_;
    std::unique_ptr<FrameTimer> frameTimer_;
    ola::io::UnmanagedFileDescriptor frameDescriptor_;
    bool frameTimerWatched_ = false;
    InterfaceLink link_;
    InputSchedule inputSchedule_;
    Channels universe_{};
    bool haveUniverse_ = false;
    std::chrono::steady_clock::time_point lastReturnTry_{};
    // Last, so that it is the first to go.
    dmx::DrivenInterface::Following following_{interface_, *this};
};

OlaBridge::OlaBridge(BridgeSettings settings, dmx::InterfaceWatch& watch,
                     dmx::DrivenInterface& interface, dmx::InterfaceIdentity identity, Say say,
                     std::unique_ptr<FrameTimer> frameTimer)
    : loop_(std::make_unique<Loop>(settings, watch, interface, std::move(identity),
                                   std::move(say), std::move(frameTimer))) {}

OlaBridge::~OlaBridge() = default;

bool OlaBridge::connectToOlad() {
    return loop_->connectFirstTime();
}

void OlaBridge::stopWhenReadable(int fd) {
    loop_->stopWhenReadable(fd);
}

void OlaBridge::run() {
    loop_->run();
}

void OlaBridge::requestStop() {
    loop_->requestStop();
}

}  // namespace olabridge
