// The device search's handling of the strings a device reports: whatever a
// device on the bus reports as its manufacturer and product strings, or fails
// to report, the search neither crashes nor reads outside its buffers, takes
// the device exactly when both strings, up to their first 0 and as far as the
// search's buffer holds them, are the interface's own, and otherwise gives the
// result that the first failing check calls for.
//
// Input: a byte of faults (bit 0: the manufacturer string can't be read, bit
// 1: the product string can't be read), then 16-bit units, low byte first. A
// high surrogate followed by a low one makes one character above U+FFFF (a
// wchar_t holds a whole character here). The unit 0xFFFF separates the
// manufacturer string from the product string.
#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "parlec/parlec.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {

constexpr char16_t kSeparator = 0xFFFF;
constexpr char16_t kHighSurrogateFirst = 0xD800;
constexpr char16_t kHighSurrogateLast = 0xDBFF;
constexpr char16_t kLowSurrogateFirst = 0xDC00;
constexpr char16_t kLowSurrogateLast = 0xDFFF;
constexpr char32_t kSupplementaryBase = 0x10000;
constexpr unsigned kSurrogateBits = 10;
// The search reads each string into 256 units and keeps the last one for the
// terminator.
constexpr std::size_t kUnitsTheSearchReads = 255;

constexpr std::uint8_t kManufacturerUnreadable = 0x01;
constexpr std::uint8_t kProductUnreadable = 0x02;

struct ReportedStrings {
    std::wstring manufacturer;
    std::wstring product;
};

ReportedStrings decode(const std::uint8_t* data, std::size_t size) {
    ReportedStrings strings;
    std::wstring* current = &strings.manufacturer;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == kSeparator) {
            current = &strings.product;
            continue;
        }
        if (unit >= kHighSurrogateFirst && unit <= kHighSurrogateLast && i + 3 < size) {
            const auto low = static_cast<char16_t>(data[i + 2] | (data[i + 3] << 8));
            if (low >= kLowSurrogateFirst && low <= kLowSurrogateLast) {
                const char32_t character = kSupplementaryBase +
                                           ((unit - kHighSurrogateFirst) << kSurrogateBits) +
                                           (low - kLowSurrogateFirst);
                current->push_back(static_cast<wchar_t>(character));
                i += 2;
                continue;
            }
        }
        current->push_back(static_cast<wchar_t>(unit));
    }
    return strings;
}

bool isSurrogate(wchar_t unit) {
    return unit >= kHighSurrogateFirst && unit <= kLowSurrogateLast;
}

// What hidapi gives of a reported string: up to its first 0, and nothing when
// the locale can't convert it.
std::wstring asHidapiGivesIt(const std::wstring& reported) {
    std::wstring given = reported.substr(0, reported.find(L'\0'));
    return std::any_of(given.begin(), given.end(), isSurrogate) ? std::wstring() : given;
}

// What the search sees of a reported string.
std::wstring asSearchReadsIt(const std::wstring& given) {
    return given.substr(0, kUnitsTheSearchReads);
}

bool unreadable(const std::wstring& given, std::uint8_t faults, std::uint8_t fault) {
    return (faults & fault) != 0 || given.empty();
}

// The result of a search over this one device: the manufacturer string is
// read and compared first, then the product string.
std::int32_t expectedResult(const ReportedStrings& strings, std::uint8_t faults) {
    const std::wstring manufacturer = asHidapiGivesIt(strings.manufacturer);
    const std::wstring product = asHidapiGivesIt(strings.product);
    if (unreadable(manufacturer, faults, kManufacturerUnreadable)) {
        return PARLEC_OPEN_STRINGS_UNREADABLE;
    }
    if (asSearchReadsIt(manufacturer) != sim::kManufacturerString) {
        return PARLEC_OPEN_NOT_FOUND;
    }
    if (unreadable(product, faults, kProductUnreadable)) {
        return PARLEC_OPEN_STRINGS_UNREADABLE;
    }
    if (asSearchReadsIt(product) != sim::kProductString) {
        return PARLEC_OPEN_NOT_FOUND;
    }
    return PARLEC_OPEN_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static const bool utf8Locale = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
    if (!utf8Locale) {
        std::abort();
    }
    const std::uint8_t faults = data[0];
    const ReportedStrings strings = decode(data + 1, size - 1);
    sim::Bus& bus = sim::Bus::instance();
    bus.reset();
    auto device = std::make_shared<sim::VirtualDmxInterface>(sim::DeviceIdentity{
        sim::kVendorId, sim::kKp30ProductId, strings.manufacturer, strings.product});
    device->setManufacturerUnreadable((faults & kManufacturerUnreadable) != 0);
    device->setProductUnreadable((faults & kProductUnreadable) != 0);
    bus.plug(device);

    if (ParlecOpen(sim::kVendorId, sim::kKp30ProductId) != expectedResult(strings, faults)) {
        std::abort();
    }
    ParlecClose();
    bus.reset();
    return 0;
}
