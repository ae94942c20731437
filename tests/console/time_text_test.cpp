// The console's time texts: minutes, a single quote, seconds, a point,
// tenths and a double quote.
#include "console/time_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeText, ShowsTenthsOfASecondAsMinutesSecondsAndTenths) {
    const struct {
        std::uint32_t tenths;
        const char* text;
    } cases[] = {
        {0, "0'0.0\""},   {1, "0'0.1\""},    {10, "0'1.0\""},    {599, "0'59.9\""},
        {600, "1'0.0\""}, {755, "1'15.5\""}, {6000, "10'0.0\""}, {65536, "109'13.6\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(console::timeText(c.tenths), c.text) << c.tenths;
    }
}

}  // namespace
