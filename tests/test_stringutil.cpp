// Whole-text number reading, shared by the map reader and input scripts.
#include <gtest/gtest.h>

#include <string>

#include "flixel/util/FlxStringUtil.h"

using flixel::FlxStringUtil::parseWhole;

namespace {

TEST(StringUtil, WholeNumbersOnlyWhenTheWholeTextIsOne) {
    struct Case {
        const char* text;
        bool ok;
        long long value;  // when ok
    } cases[] = {
        {"12", true, 12},    {"-3", true, -3},
        {"0", true, 0},      {"", false, 0},
        {" 12", false, 0},   {"12 ", false, 0},
        {"+3", false, 0},    {"1.5", false, 0},
        {"12abc", false, 0}, {"99999999999999999999", false, 0},  // past long long
    };
    for (const Case& c : cases) {
        long long v = 0;
        EXPECT_EQ(parseWhole(c.text, v), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    int small = 0;
    EXPECT_FALSE(parseWhole("3000000000", small)) << "past int";
    EXPECT_TRUE(parseWhole("2147483647", small));
    EXPECT_EQ(small, 2147483647);
}

TEST(StringUtil, RealNumbers) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},  {"-0.25", true, -0.25}, {"3", true, 3},
        {"1e3", true, 1000}, {"", false, 0},         {"1.5x", false, 0},
        {".", false, 0},     {"1e400", false, 0},    {" 2", false, 0},
    };
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_EQ(parseWhole(c.text, v), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace
