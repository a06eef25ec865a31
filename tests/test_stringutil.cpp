// Whole-text number reading, shared by the map reader and input scripts.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "flixel/util/FlxStringUtil.h"

using flixel::FlxStringUtil::formatNumber;
using flixel::FlxStringUtil::formatNumberPortable;
using flixel::FlxStringUtil::parseDoublePortable;
using flixel::FlxStringUtil::parseWhole;

namespace {

// The answer is all or nothing: surrounding spaces, a leading plus, a fraction or trailing letters
// refuse the text instead of giving the number found in it. The value column of a refused row is a
// filler and is not compared.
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
    // The range is that of the destination type. 3000000000 would fit a long long but is over an
    // int's 2147483647, so it is refused rather than wrapped.
    EXPECT_FALSE(parseWhole("3000000000", small)) << "past int";
    EXPECT_TRUE(parseWhole("2147483647", small));
    EXPECT_EQ(small, 2147483647);
}

// The floating-point overload keeps the whole-text rule. "1e400" is refused because it lies past
// the largest double, about 1.8e308, and "." because it has no digits.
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

// The browser build's library has no floating-point to_chars/from_chars, so it writes and reads
// numbers with snprintf/strtod. Held here to the standard library's results, the traces and
// scripts it writes are the native ones.
std::string standardText(double v) {
    // to_chars writes no terminating zero, so the string is built from the range it filled. The
    // "?" stands for a failed conversion and would show up as a mismatch.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// Given no format, to_chars takes the shorter of the fixed and scientific forms, and fixed on a
// tie. So 100 stays "100", while 0.0001 becomes "1e-04", five characters against six.
TEST(StringUtil, PortableWritingMatchesTheStandardShortestForm) {
    const double table[] = {1,
                            -1,
                            0.1,
                            0.5,
                            100,
                            1234.5,
                            1e20,
                            1e21,
                            1e-5,
                            0.0001,
                            123456789012345680.0,
                            1.0 / 3.0,
                            2.0 / 3.0,
                            -273.15,
                            640,
                            16.666666666666668,
                            5e-324,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            9007199254740993.0,
                            0.30000000000000004};
    for (double v : table) {
        EXPECT_EQ(formatNumberPortable(v), standardText(v)) << standardText(v);
        EXPECT_EQ(formatNumber(v), standardText(v));
    }
    // Whatever the bits: a seeded run over the whole range of finite doubles, and over the
    // small positions, speeds and angles a trace is full of.
    std::mt19937_64 rng(19);
    std::uniform_real_distribution<double> everyday(-2000.0, 2000.0);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = rng();
        double v = 0;
        // Copying the bytes turns a random bit pattern into a double without breaking the aliasing
        // rules.
        std::memcpy(&v, &bits, sizeof v);
        // Zero is left out because the two writers differ on it: -0.0 is "0" here but "-0" from
        // to_chars.
        if (std::isfinite(v) && v != 0) {
            ASSERT_EQ(formatNumberPortable(v), standardText(v)) << "bits " << bits;
        }
        const double w = everyday(rng);
        ASSERT_EQ(formatNumberPortable(w), standardText(w));
        // Values with at most two decimals, such as 16.67, must come out short, without the digits
        // of their binary error.
        const double rounded = std::round(w * 100) / 100;
        ASSERT_EQ(formatNumberPortable(rounded), standardText(rounded));
    }
}

TEST(StringUtil, PortableWritingOfSpecialValues) {
    EXPECT_EQ(formatNumberPortable(0.0), "0");
    EXPECT_EQ(formatNumberPortable(-0.0), "0");
    EXPECT_EQ(formatNumber(-0.0), "0");
    EXPECT_EQ(formatNumberPortable(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(formatNumberPortable(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(formatNumberPortable(std::nan("")), "nan");
}

TEST(StringUtil, PortableReadingMatchesTheStandardOne) {
    const char* texts[] = {
        "1.5",   "-0.25", "3",    "1e3", "",       "1.5x",  ".",     "1e400", " 2",     "+2",
        ".5",    "5.",    "-.5",  "1e",  "1e+",    "1e-3",  "1E3",   "0x10",  "--1",    "-",
        "1.2.3", "inf",   "-INF", "nan", "1e-400", "00012", "1_000", "12e5.", "0.1e-2", "Infinity"};
    for (const char* t : texts) {
        double standard = 0;
        const char* end = t + std::strlen(t);
        const auto r = std::from_chars(t, end, standard);
        // from_chars can succeed on a prefix: "1.5x" gives 1.5 and "0x10" gives 0, both stopping
        // at the x. The text counts as a number only if the pointer reached the end.
        const bool standardOk = r.ec == std::errc() && r.ptr == end;
        double portable = 0;
        EXPECT_EQ(parseDoublePortable(t, portable), standardOk) << "'" << t << "'";
        // NaN does not equal itself, so for "nan" only the acceptance is compared.
        if (standardOk && !std::isnan(standard)) {
            EXPECT_EQ(portable, standard) << "'" << t << "'";
        }
    }
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = rng();
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) {
            continue;
        }
        const std::string text = standardText(v);
        double back = 0;
        ASSERT_TRUE(parseDoublePortable(text, back)) << text;
        // Exact equality is right here: the shortest form still has enough digits to identify one
        // double.
        ASSERT_EQ(back, v) << text;
    }
}

}  // namespace
