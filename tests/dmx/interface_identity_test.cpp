// When an interface that comes back is the one the program lost, and how the
// system's strings read as the device search's 8-bit text.
#include <gtest/gtest.h>

#include <string>

#include "dmx/interface_watch.h"

namespace {

// The values follow the order in which the fields are declared, where the serial comes before the
// port. The empty string is thus the serial, and "1-2.3" is the port.
dmx::InterfaceIdentity kp30() {
    return {"/dev/hidraw3", 0x8888, 0x0102, "Vantrel", "USB-DMX512 Interface", "", "1-2.3"};
}

// Each case alters one copy of the same identity through a function pointer, which a lambda
// without captures converts to.
struct SameCase {
    const char* name;
    void (*change)(dmx::InterfaceIdentity&);
    bool same;
};

TEST(InterfaceIdentityTest, SameInterfaceWhereIdsStringsPortAndSerialAgree) {
    // An empty port or serial means unknown and does not rule out a match, while two known ports
    // that differ do. The path is not compared at all, because it can change when the interface
    // comes back.
    const SameCase cases[] = {
        {"identical", [](dmx::InterfaceIdentity&) {}, true},
        {"another path", [](dmx::InterfaceIdentity& id) { id.path = "/dev/hidraw7"; }, true},
        {"another port", [](dmx::InterfaceIdentity& id) { id.port = "1-4"; }, false},
        {"no port given", [](dmx::InterfaceIdentity& id) { id.port.clear(); }, true},
        {"a serial on one side only", [](dmx::InterfaceIdentity& id) { id.serial = "A1"; }, true},
        {"other product id", [](dmx::InterfaceIdentity& id) { id.productId = 0x0101; }, false},
        {"other vendor id", [](dmx::InterfaceIdentity& id) { id.vendorId = 0x8889; }, false},
        {"other manufacturer", [](dmx::InterfaceIdentity& id) { id.manufacturer = "Else"; }, false},
        {"other product", [](dmx::InterfaceIdentity& id) { id.product = "USB-DMX"; }, false},
    };
    for (const SameCase& c : cases) {
        dmx::InterfaceIdentity changed = kp30();
        c.change(changed);
        // The comparison is made in both directions because a port or serial may be missing on
        // either side, and the answer must not depend on which side that is.
        EXPECT_EQ(changed.sameInterfaceAs(kp30()), c.same) << c.name;
        EXPECT_EQ(kp30().sameInterfaceAs(changed), c.same) << c.name;
    }
}

TEST(InterfaceIdentityTest, SerialsDecideWhereBothSidesGiveOne) {
    dmx::InterfaceIdentity first = kp30();
    dmx::InterfaceIdentity second = kp30();
    first.serial = "KP30-0001";
    second.serial = "KP30-0002";
    EXPECT_FALSE(first.sameInterfaceAs(second));
    second.serial = first.serial;
    // Equal serials do not outweigh a different port: both have to agree when both are known.
    second.port = "3-1";
    EXPECT_FALSE(first.sameInterfaceAs(second));  // same serial, but moved to another port
}

TEST(InterfaceIdentityTest, SystemStringsReadAsTheSearchsEightBitText) {
    // A character beyond U+00FF becomes one question mark however many bytes it takes, and so does
    // a byte that begins no valid sequence. The literal with \xFF is split before the b because a
    // hex escape would otherwise take that letter as another digit.
    const struct {
        const char* utf8;
        std::string text;
    } cases[] = {
        {"Vantrel", "Vantrel"},
        {"Caf\xC3\xA9", "Caf\xE9"},   // U+00E9 fits a byte
        {"\xC4\x80x", "?x"},          // U+0100 does not
        {"\xE2\x82\xAC", "?"},        // three bytes, one character
        {"\xF0\x9F\x92\xA1!", "?!"},  // four bytes, one character
        {"a\xFF"
         "b",
         "a?b"},          // no UTF-8
        {"a\xC3", "a?"},  // cut short
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dmx::eightBitFromUtf8(c.utf8), c.text) << c.utf8;
    }
}

TEST(InterfaceIdentityTest, OnlyTheTwoProductsAreInterfacesAndKp30sComeFirst) {
    EXPECT_TRUE(dmx::isInterface(0x8888, 0x0102));
    EXPECT_TRUE(dmx::isInterface(0x8888, 0x0101));
    // The two refusals test one id each: first a known vendor with another product, then a known
    // product id under another vendor. Both ids have to match.
    EXPECT_FALSE(dmx::isInterface(0x8888, 0x0103));
    EXPECT_FALSE(dmx::isInterface(0x046D, 0x0102));

    dmx::InterfaceIdentity classicA = kp30();
    classicA.productId = 0x0101;
    classicA.path = "a";
    dmx::InterfaceIdentity kp30B = kp30();
    kp30B.path = "b";
    dmx::InterfaceIdentity classicC = classicA;
    classicC.path = "c";
    dmx::InterfaceIdentity kp30D = kp30();
    kp30D.path = "d";
    // The input alternates older and newer: a, b, c, d. The newer b and d move to the front and
    // each group keeps its own order, which gives "bdac"; a sort that is not stable could swap
    // members of a group.
    std::vector<dmx::InterfaceIdentity> found{classicA, kp30B, classicC, kp30D};
    dmx::orderAsTheSearch(found);
    std::string order;
    for (const auto& identity : found) {
        order += identity.path;
    }
    EXPECT_EQ(order, "bdac");
}

}  // namespace
