// Telling "no interface plugged in" apart from "plugged in, but this user may
// not open it", from the kernel's hidraw listing.
#include "dmx/interface_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_hidraw.h"

namespace {

using testing_support::FakeHidraw;

// The ids are bus, vendor and product in hex. The keyboard differs in vendor, hidraw4 in product
// alone, and hidraw5 has an id that does not parse, so two of the five nodes remain.
TEST(InterfaceAccess, FindsOnlyTheInterfacesNodesWithWhetherTheyMayBeOpened) {
    FakeHidraw hidraw;
    hidraw.addNode("hidraw0", "0003:0000046D:0000C31C", true);   // a keyboard
    hidraw.addNode("hidraw3", "0003:00008888:00000101", true);   // classic interface
    hidraw.addNode("hidraw2", "0003:00008888:00000102", false);  // KP-30, no access
    hidraw.addNode("hidraw4", "0003:00008888:00000103", true);   // not an interface
    hidraw.addNode("hidraw5", "garbage", true);

    const auto nodes = dmx::findInterfaceNodes(hidraw.locations());
    ASSERT_EQ(nodes.size(), 2U);
    // The node added third is expected first, so the result does not follow the order of adding.
    EXPECT_EQ(nodes[0].deviceFile, hidraw.locations().devices / "hidraw2");
    EXPECT_FALSE(nodes[0].accessible);
    EXPECT_EQ(nodes[1].deviceFile, hidraw.locations().devices / "hidraw3");
    EXPECT_TRUE(nodes[1].accessible);
    // One locked node is enough, even with an accessible one beside it.
    EXPECT_TRUE(dmx::someNodeInaccessible(nodes));
}

// With no nodes the whole text is compared; for a locked node only the parts the user acts on are:
// path, cause, rule and replugging.
TEST(InterfaceAccess, ExplanationNamesTheCauseAndTheFix) {
    EXPECT_EQ(dmx::explainMissingInterface({}),
              "No USB-to-DMX interface (USB 8888:0102 or 8888:0101) is plugged in.");
    const std::string locked = dmx::explainMissingInterface({{"/dev/hidraw7", false}});
    EXPECT_NE(locked.find("/dev/hidraw7"), std::string::npos);
    EXPECT_NE(locked.find("may not open it"), std::string::npos);
    EXPECT_NE(locked.find("udev rule 70-ostrum.rules"), std::string::npos);
    EXPECT_NE(locked.find("unplug the interface and plug it in again"), std::string::npos);
    EXPECT_FALSE(dmx::someNodeInaccessible({{"/dev/hidraw7", true}}));
}

TEST(InterfaceAccess, AChosenPathThatDidNotOpenIsToldFromWhereTheInterfacesAre) {
    // Each case holds its nodes by reference, so these lists must outlive the table.
    const std::vector<dmx::InterfaceNode> noNodes;
    const std::vector<dmx::InterfaceNode> chosenLocked{{"/dev/hidraw7", false}};
    struct Case {
        const char* chosen;
        std::vector<std::string> pluggedIn;
        const std::vector<dmx::InterfaceNode>& nodes;
        std::string told;
    };
    // The second row has the chosen path among those plugged in: it is left out of the message,
    // and only hidraw5 is named. One remaining path gives the singular wording, two the plural. In
    // the fourth row the locked node outweighs the other interface at hidraw3, so the general
    // explanation is expected.
    const Case cases[] = {
        {"/dev/hidraw9", {"/dev/hidraw3"}, noNodes,
         "Nothing opens at /dev/hidraw9; an interface is plugged in at /dev/hidraw3."},
        {"/dev/hidraw3", {"/dev/hidraw3", "/dev/hidraw5"}, noNodes,
         "Nothing opens at /dev/hidraw3; an interface is plugged in at /dev/hidraw5."},
        {"/dev/hidraw9", {"/dev/hidraw3", "/dev/hidraw5"}, noNodes,
         "Nothing opens at /dev/hidraw9; interfaces are plugged in at /dev/hidraw3, "
         "/dev/hidraw5."},
        // What the search as a whole would say: the chosen one may not be
        // opened, or nothing is plugged in.
        {"/dev/hidraw7", {"/dev/hidraw7", "/dev/hidraw3"}, chosenLocked,
         dmx::explainMissingInterface(chosenLocked)},
        {"/dev/hidraw9", {}, noNodes, dmx::explainMissingInterface(noNodes)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dmx::explainMissingChosenInterface(c.chosen, c.pluggedIn, c.nodes), c.told)
            << c.chosen;
    }
}

// A listing directory that does not exist has to give an empty result, not an exception, which
// would fail this test.
TEST(InterfaceAccess, AMissingListingMeansNothingIsThere) {
    EXPECT_TRUE(dmx::findInterfaceNodes({"/nonexistent/sys/class/hidraw", "/dev"}).empty());
}

}  // namespace
