// The cells a span covers on a grid: the one rule behind every box a body covers (the tilemap's
// collision, the map checker, the referee).
#include <gtest/gtest.h>

#include "flixel/tile/CellSpan.h"

namespace {

struct SpanCase {
    const char* name;
    double from;
    double to;
    double cellSize;
    int first;  // last < first: no cell
    int last;
};

class CellSpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(CellSpanTest, CoversTheCellsItsInsideOverlaps) {
    const SpanCase& c = GetParam();
    // The start values are equal, so if cellSpan() wrote nothing the no-cell cases would fail too:
    // they need first > last.
    int first = -99;
    int last = -99;
    // The grid has 10 cells, so indexes run from 0 to 9 and a span reaching further is clamped.
    flixel::cellSpan(c.from, c.to, c.cellSize, 10, first, last);
    if (c.last < c.first) {
        EXPECT_GT(first, last) << "covers " << first << " to " << last;
    } else {
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

// An end on a border does not take the next cell: with cells of 10, a span to 30 ends in cell 2
// and one to 30.5 in cell 3. Spans of 1e300 give cell numbers far beyond an int, so the limits
// have to be applied before converting. For no cell, 1 and 0 stand for any pair with last < first.
INSTANTIATE_TEST_SUITE_P(Spans, CellSpanTest,
                         ::testing::Values(SpanCase{"OneCellWhoseEndMeetsTheNext", 0, 16, 16, 0, 0},
                                           SpanCase{"ExactlyTheSecondCell", 16, 32, 16, 1, 1},
                                           SpanCase{"AcrossABorder", 15.5, 16.5, 16, 0, 1},
                                           SpanCase{"NothingLongAtABorder", 32, 32, 16, 1, 0},
                                           SpanCase{"WhollyBeforeTheGrid", -40, -20, 16, 1, 0},
                                           SpanCase{"IntoTheGridFromBefore", -40, 20, 16, 0, 1},
                                           SpanCase{"PastTheEndIsClamped", 150, 400, 16, 9, 9},
                                           SpanCase{"FarPastTheEnd", 1e300, 2e300, 16, 1, 0},
                                           SpanCase{"TheWholeGridAndMore", -1e300, 1e300, 16, 0, 9},
                                           SpanCase{"CellsOfTen", 5, 30, 10, 0, 2},
                                           SpanCase{"CellsOfTenEndingOnABorder", 10, 30.5, 10, 1,
                                                    3}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
