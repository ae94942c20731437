// The device strings as hidapi's Linux backend gives them: a string the device
// does not report reads as an empty text, and only the device info shows that
// it is missing. The search takes such a string as unreadable, as it takes a
// failed read.
#include <hidapi.h>

#include <clocale>
#include <string>

#include "tests/support/bus_fixture.h"

namespace {

using testing_support::BusTest;

constexpr uint16_t kVendor = sim::kVendorId;
constexpr uint16_t kKp30 = sim::kKp30ProductId;

class MissingStringsTest : public BusTest {
protected:
    void TearDown() override {
        std::setlocale(LC_ALL, "C.UTF-8");
        BusTest::TearDown();
    }
};

TEST_F(MissingStringsTest, HidapiReadsAMissingStringAsAnEmptyTextAndListsNoneInTheInfo) {
    sim::DeviceIdentity identity = sim::VirtualDmxInterface::interfaceIdentity(kKp30);
    identity.manufacturer.reset();
    plugDevice(identity);

    hid_device_info* devices = hid_enumerate(0, 0);
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(devices->manufacturer_string, nullptr);
    EXPECT_STREQ(devices->product_string, sim::kProductString);
    EXPECT_STREQ(devices->serial_number, L"");  // as the HID record lists no serial
    hid_device* device = hid_open_path(devices->path);
    hid_free_enumeration(devices);
    ASSERT_NE(device, nullptr);
    wchar_t text[8] = L"xxxxxxx";
    EXPECT_EQ(hid_get_manufacturer_string(device, text, 8), 0);
    EXPECT_STREQ(text, L"");
    EXPECT_EQ(hid_get_device_info(device)->manufacturer_string, nullptr);
    hid_close(device);
}

struct MissingCase {
    const char* name;
    bool manufacturerMissing;
    bool productMissing;
    const wchar_t* manufacturer;
    int32_t result;
};

TEST_F(MissingStringsTest, AStringTheDeviceDoesNotReportIsUnreadable) {
    const MissingCase cases[] = {
        {"manufacturer missing", true, false, sim::kManufacturerString,
         PARLEC_OPEN_STRINGS_UNREADABLE},
        {"product missing", false, true, sim::kManufacturerString, PARLEC_OPEN_STRINGS_UNREADABLE},
        {"manufacturer reported empty", false, false, L"", PARLEC_OPEN_STRINGS_UNREADABLE},
        // The manufacturer is compared first: a stranger's product string is never read.
        {"other manufacturer, product missing", false, true, L"Someone Else",
         PARLEC_OPEN_NOT_FOUND},
        {"both reported", false, false, sim::kManufacturerString, PARLEC_OPEN_OK},
    };
    for (const MissingCase& c : cases) {
        ParlecClose();
        bus().reset();
        sim::DeviceIdentity identity = sim::VirtualDmxInterface::interfaceIdentity(kKp30);
        identity.manufacturer = c.manufacturer;
        if (c.manufacturerMissing) {
            identity.manufacturer.reset();
        }
        if (c.productMissing) {
            identity.product.reset();
        }
        bus().plug(std::make_shared<sim::VirtualDmxInterface>(identity));
        EXPECT_EQ(ParlecOpen(kVendor, kKp30), c.result) << c.name;
        EXPECT_EQ(ParlecOpenPath(bus().pathOf(bus().devices().front()).c_str()), c.result)
            << c.name;
        EXPECT_EQ(ParlecListInterfaces(kVendor, kKp30, nullptr, 0),
                  c.result == PARLEC_OPEN_OK ? 1 : 0)
            << c.name;
    }
}

TEST_F(MissingStringsTest, AMissingStringIsSkippedForALaterGoodInterface) {
    sim::DeviceIdentity identity = sim::VirtualDmxInterface::interfaceIdentity(kKp30);
    identity.product.reset();
    plugDevice(identity);
    auto good = plugInterface(kKp30);
    EXPECT_EQ(ParlecOpen(kVendor, kKp30), PARLEC_OPEN_OK);
    EXPECT_EQ(ParlecTransmitStart(), PARLEC_TRANSFER_DONE);
    EXPECT_EQ(good->sentReports().size(), 1U);
}

// hidapi converts the system's UTF-8 strings through the calling thread's
// locale, and in one that can't take a character leaves the whole string
// empty. The library has hidapi convert in a UTF-8 locale of its own, so a
// reported string that differs is a stranger's in any locale the program set,
// never an unreadable one.
TEST_F(MissingStringsTest, AReportedStringIsReadWhateverTheProcesssLocale) {
    sim::DeviceIdentity identity = sim::VirtualDmxInterface::interfaceIdentity(kKp30);
    identity.manufacturer = std::wstring(sim::kManufacturerString) + L"\u00e9";
    plugDevice(identity);

    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        EXPECT_EQ(ParlecOpen(kVendor, kKp30), PARLEC_OPEN_NOT_FOUND);
        EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), locale) << "the program's locale is kept";
    }
}

TEST_F(MissingStringsTest, ListGivesTheSerialWhereTheDeviceReportsOne) {
    sim::DeviceIdentity identity = sim::VirtualDmxInterface::interfaceIdentity(kKp30);
    identity.serial = L"KP30-0042";
    bus().plug(std::make_shared<sim::VirtualDmxInterface>(identity));
    plugInterface(kKp30);

    ParlecInterfaceInfo infos[2]{};
    ASSERT_EQ(ParlecListInterfaces(kVendor, kKp30, infos, 2), 2);
    EXPECT_STREQ(infos[0].serial, "KP30-0042");
    EXPECT_STREQ(infos[1].serial, "");
}

}  // namespace
