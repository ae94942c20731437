// Firmware files as the upgrade takes them: whatever the bytes, the checks
// either refuse the file with a reason or accept an image no larger than the
// file, and the whole transfer of an accepted image reads nothing outside it,
// sends every data byte once, and finishes exactly when its time left said it
// would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <variant>

#include "firmware/firmware_image.h"
#include "firmware/upgrade_transfer.h"
#include "parlec/parlec.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {

// An accepted image is at most the input's size; its transfer cannot take
// more ticks than this for inputs of libFuzzer's usual length.
constexpr int kTickLimit = 50'000'000;

// The virtual interface every input's transfer drives, for the process's life.
ParlecInterface* fuzzedInterface() {
    static ParlecInterface* const handle = [] {
        sim::Bus& bus = sim::Bus::instance();
        bus.reset();
        auto device = std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId);
        // Only the library's and the transfer's own reads matter here.
        device->setRecordLimit(0);
        device->setFrameRecordLimit(0);
        return ParlecInterfaceOpen(bus.plug(device).c_str(), nullptr);
    }();
    return handle;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzzedInterface();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    firmware::LoadResult loaded = firmware::checkFirmwareBytes("fuzzed.mqv", {data, size});
    if (const auto* error = std::get_if<firmware::LoadError>(&loaded)) {
        if (error->reason.empty() || firmware::describe(*error).empty()) {
            std::abort();  // a refusal must say why
        }
        return 0;
    }
    auto& image = std::get<firmware::FirmwareImage>(loaded);
    if (image.bytes().size() > size) {
        std::abort();  // an image is made of the file's bytes alone
    }
    const std::uint64_t dataLength = image.dataLength();

    firmware::UpgradeTransfer transfer(fuzzedInterface());
    transfer.open();
    transfer.start(std::move(image));
    std::uint64_t ticksLeft = transfer.position().ticksLeft;
    for (int tick = 0;; ++tick) {
        if (tick == kTickLimit || transfer.position().ticksLeft != ticksLeft) {
            std::abort();  // the transfer must finish, and when it said it would
        }
        --ticksLeft;
        if (transfer.tick() == firmware::TickResult::Finished) {
            break;
        }
    }
    if (transfer.progress().sent != dataLength || ticksLeft != 0) {
        std::abort();
    }
    return 0;
}
