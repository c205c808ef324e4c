// What a wheel device sends is input from the network: names of any length
// and bytes, slot numbers of any value.
#include "accessories/WheelState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orbicap {
namespace {

TEST(FilterNames, AreCleanedToPrintableTextOfBoundedLength) {
    struct Case {
        std::string raw;
        std::string shown;
    };
    const Case cases[] = {
        {"Red", "Red"},
        {"  H  alpha\t7nm \n", "H alpha 7nm"}, // blanks folded and trimmed
        {"\x01\x02Gr\x7F"
         "e\xff"
         "en\x1b[31m",
         "Green[31m"}, // control and invalid bytes dropped
        {"Blå \xE2\x80\x8B"
         "filter",
         "Blå filter"}, // a zero-width format character
        {"", "Filter 4"},
        {"\t\r\n", "Filter 4"},
        {std::string(100000, 'x'), std::string(kMaxFilterNameChars, 'x')},
        {std::string(31, 'a') + " bcd", std::string(31, 'a')}, // no blank left at the cut
        {"R&D <ok>", "R&D <ok>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanFilterName(c.raw, 4), c.shown) << c.raw.substr(0, 40);
}

TEST(FilterNames, AWheelListsAtMostTheSlotsAnyWheelHas) {
    const std::vector<std::string> raw(10000, "L");
    const std::vector<std::string> names = CleanFilterNames(raw);
    EXPECT_EQ(names.size(), kMaxFilters);
    EXPECT_EQ(CleanFilterNames({"", "B"}), (std::vector<std::string>{"Filter 1", "B"}));
}

TEST(FilterSlots, OnlyAWholeNumberOfANamedSlotCounts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int slot;
    };
    const Case cases[] = {{1, 1},    {8, 8},         {3.0000001, 3}, {2.5, 0}, {0, 0},
                          {-1, 0},   {9, 0},         {1e300, 0},     {nan, 0}, {inf, 0},
                          {-inf, 0}, {2.9999999, 3}, {-0.0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CheckedSlot(c.value, 8), c.slot) << c.value;
    EXPECT_EQ(CheckedSlot(1, 0), 0); // a wheel without names has no slot
}

} // namespace
} // namespace orbicap
