/*
 * Encodes wide text as UTF-8, one wchar_t at a time. The size of each character picks a form of
 * one to four bytes: a lead byte with the topmost bits, then continuation bytes with six bits
 * each, highest first.
 */
#include "sim/system_text.h"

namespace sim {

namespace {

constexpr unsigned kUtf8ContinuationBits = 6;
constexpr char32_t kUtf8ContinuationMask = 0x3F;
constexpr unsigned char kUtf8Continuation = 0x80;
constexpr char32_t kOneByteLimit = 0x80;
constexpr char32_t kTwoByteLimit = 0x800;
constexpr char32_t kThreeByteLimit = 0x10000;
constexpr unsigned char kTwoByteLead = 0xC0;
constexpr unsigned char kThreeByteLead = 0xE0;
constexpr unsigned char kFourByteLead = 0xF0;

// The shift brings the wanted six bits to the bottom, and the mask drops those that earlier bytes
// carry.
char continuation(char32_t character, unsigned shift) {
    return static_cast<char>(kUtf8Continuation | ((character >> shift) & kUtf8ContinuationMask));
}

}  // namespace

std::string systemText(const std::wstring& text) {
    std::string utf8;
    for (const wchar_t unit : text) {
        const auto c = static_cast<char32_t>(unit);
        if (c == 0) {
            break;
        }
        if (c < kOneByteLimit) {
            utf8.push_back(static_cast<char>(c));
        } else if (c < kTwoByteLimit) {
            // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3 for the lead, and the low six bits are 0x29.
            utf8.push_back(static_cast<char>(kTwoByteLead | (c >> kUtf8ContinuationBits)));
            utf8.push_back(continuation(c, 0));
        } else if (c < kThreeByteLimit) {
            // U+20AC becomes E2 82 AC.
            utf8.push_back(static_cast<char>(kThreeByteLead | (c >> (2 * kUtf8ContinuationBits))));
            utf8.push_back(continuation(c, kUtf8ContinuationBits));
            utf8.push_back(continuation(c, 0));
        } else {
            // U+1F600 becomes F0 9F 98 80.
            utf8.push_back(static_cast<char>(kFourByteLead | (c >> (3 * kUtf8ContinuationBits))));
            utf8.push_back(continuation(c, 2 * kUtf8ContinuationBits));
            utf8.push_back(continuation(c, kUtf8ContinuationBits));
            utf8.push_back(continuation(c, 0));
        }
    }
    return utf8;
}

}  // namespace sim
