/*
 * Decides which devices count as interfaces, whether two descriptions mean the same one, and in
 * which order to list them. It also decodes UTF-8 device strings by hand into one byte per
 * character, so that they can be compared with 8-bit text. The functions keep no state and depend
 * only on their arguments.
 */
#include "dmx/interface_watch.h"

#include <algorithm>

#include "dmx/interface_ids.h"

namespace dmx {

namespace {

// Compared only when both sides know it: a system that gives no port (or a
// device without a serial) must not make every plugging a stranger.
constexpr char kUnrepresentable = '?';
// The first value that no longer fits one byte; U+00FF is the last character kept.
constexpr char32_t kFirstWideCharacter = 0x100;
constexpr unsigned kContinuationBits = 6;
constexpr unsigned char kContinuationMask = 0x3F;
constexpr unsigned char kContinuationTag = 0x80;
constexpr unsigned char kTwoByteTag = 0xC0;
constexpr unsigned char kThreeByteTag = 0xE0;
constexpr unsigned char kFourByteTag = 0xF0;
constexpr unsigned char kFiveByteTag = 0xF8;

bool isContinuation(unsigned char byte) {
    return (byte & static_cast<unsigned char>(~kContinuationMask)) == kContinuationTag;
}

// How many bytes the sequence led by `lead` has, and the lead's own bits; 0
// for a byte that leads nothing.
std::size_t sequenceLength(unsigned char lead, char32_t& bits) {
    // ASCII: the byte is the character. Values from 0x80 to 0xBF fall through to the final 0,
    // since they can only continue a sequence.
    if (lead < kContinuationTag) {
        bits = lead;
        return 1;
    }
    if (lead >= kTwoByteTag && lead < kThreeByteTag) {
        // The inverted tag of the next longer form leaves the payload: ~0xE0 is 0x1F, so lead 0xC3
        // gives 3.
        bits = lead & static_cast<unsigned char>(~kThreeByteTag);
        return 2;
    }
    if (lead >= kThreeByteTag && lead < kFourByteTag) {
        bits = lead & static_cast<unsigned char>(~kFourByteTag);
        return 3;
    }
    if (lead >= kFourByteTag && lead < kFiveByteTag) {
        bits = lead & static_cast<unsigned char>(~kFiveByteTag);
        return 4;
    }
    return 0;
}

bool agreeWhereKnown(const std::string& a, const std::string& b) {
    return a.empty() || b.empty() || a == b;
}

}  // namespace

// Because unknown fields match anything, this relation is not transitive: an identity without a
// port can match two others that differ only in their ports.
bool InterfaceIdentity::sameInterfaceAs(const InterfaceIdentity& other) const {
    return vendorId == other.vendorId && productId == other.productId &&
           manufacturer == other.manufacturer && product == other.product &&
           agreeWhereKnown(serial, other.serial) && agreeWhereKnown(port, other.port);
}

bool isInterface(std::uint16_t vendorId, std::uint16_t productId) {
    return vendorId == kInterfaceVendorId &&
           (productId == kKp30ProductId || productId == kClassicProductId);
}

std::string eightBitFromUtf8(std::string_view utf8) {
    std::string text;
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t character = 0;
        const std::size_t length = sequenceLength(static_cast<unsigned char>(utf8[i]), character);
        // A sequence cut off by the end of the string is not whole, and the loop below then reads
        // nothing past the end.
        bool whole = length != 0 && i + length <= utf8.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto byte = static_cast<unsigned char>(utf8[i + k]);
            whole = isContinuation(byte);
            // For 0xC3 0xA9 this is (3 << 6) | 0x29 = 0xE9. After a bad byte the value is
            // meaningless, but `whole` is false and it goes unused.
            character = (character << kContinuationBits) | (byte & kContinuationMask);
        }
        text.push_back(whole && character < kFirstWideCharacter ? static_cast<char>(character)
                                                                : kUnrepresentable);
        i += whole ? length : 1;
    }
    return text;
}

void orderAsTheSearch(std::vector<InterfaceIdentity>& interfaces) {
    // The partition must be stable: it keeps the given order within both groups.
    std::stable_partition(interfaces.begin(), interfaces.end(), [](const InterfaceIdentity& id) {
        return id.productId == kKp30ProductId;
    });
}

}  // namespace dmx
