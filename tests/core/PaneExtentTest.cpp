#include <gtest/gtest.h>

#include <climits>

#include "document/PaneExtent.h"

using namespace tabrel;

TEST(PaneExtent, HeightCoversEveryLineWidthNeverNegative)
{
    // The profile's "32bitGDI" no longer changes the limit; the panes'
    // tests check its values end to end.
    struct Case {
        std::size_t lines;
        std::int32_t longest;
        int width;
        int height;
    } cases[] = {
        {0, -1, 7, 0},              // empty list: 13 * -1 + 20
        {3, 10, 150, 48},
        {2000, 80, 1060, 32000},    // past the old 16-bit limit
        {20000, 2047, 26631, 320000},
        {200000000, 80, 1060, INT_MAX - 2000},  // only an int's range caps it
    };
    for (const Case& c : cases) {
        const PaneExtent e = ComputePaneExtent(c.lines, c.longest, 16, 13, CoordinateLimit());
        EXPECT_EQ(e.width, c.width) << c.lines << " lines";
        EXPECT_EQ(e.height, c.height) << c.lines << " lines";
    }
    EXPECT_EQ(ComputePaneExtent(0, -1, 16, 25, CoordinateLimit()).width, 0);  // 20 - 25 would be negative
}
