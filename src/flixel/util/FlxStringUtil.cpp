#include "flixel/util/FlxStringUtil.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace flixel {
namespace FlxStringUtil {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool equalsNoCase(std::string_view a, std::string_view lowerB) {
    if (a.size() != lowerB.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const char c = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (c != lowerB[i]) {
            return false;
        }
    }
    return true;
}

// Whether `t` (after any '-') is a decimal number from_chars would read whole: digits with an
// optional fraction (at least one digit in all) and an optional exponent with digits.
bool isDecimal(std::string_view t) {
    size_t i = 0;
    size_t digits = 0;
    while (i < t.size() && isDigit(t[i])) {
        ++i;
        ++digits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            ++i;
        }
        const size_t expStart = i;
        while (i < t.size() && isDigit(t[i])) {
            ++i;
        }
        if (i == expStart) {
            return false;
        }
    }
    return i == t.size();
}

}  // namespace

std::string_view trim(std::string_view text) {
    const size_t a = text.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) {
        return {};
    }
    const size_t b = text.find_last_not_of(" \t\r");
    return text.substr(a, b - a + 1);
}

bool parseDoublePortable(std::string_view text, double& out) {
    std::string_view t = text;
    const bool negative = !t.empty() && t[0] == '-';
    if (negative) {
        t.remove_prefix(1);
    }
    if (equalsNoCase(t, "inf") || equalsNoCase(t, "infinity")) {
        out = negative ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (equalsNoCase(t, "nan")) {
        out = negative ? -std::nan("") : std::nan("");
        return true;
    }
    if (!isDecimal(t)) {
        return false;
    }
    // The grammar is checked above, so strtod (in the "C" locale the game never leaves) reads
    // exactly this text. ERANGE with an infinite or zero result means too large or too small to
    // hold; with a subnormal one it only means a little precision went.
    const std::string copy(text);
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    if ((errno == ERANGE && (std::isinf(v) || v == 0)) || end != copy.c_str() + copy.size()) {
        return false;
    }
    out = v;
    return true;
}

std::string formatNumberPortable(double v) {
    if (std::isnan(v)) {
        return "nan";
    }
    if (std::isinf(v)) {
        return v < 0 ? "-inf" : "inf";
    }
    if (v == 0) {
        return "0";
    }
    // The fewest significant digits that read back as `v`, as d.ddde±x.
    char buf[40];
    int precision = 1;
    for (; precision < 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
        if (std::strtod(buf, nullptr) == v) {
            break;
        }
    }
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    std::string_view s(buf);
    const bool negative = s[0] == '-';
    if (negative) {
        s.remove_prefix(1);
    }
    const size_t ePos = s.find('e');
    std::string digits(1, s[0]);
    if (ePos > 2) {
        digits += s.substr(2, ePos - 2);
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    const int exponent = std::atoi(std::string(s.substr(ePos + 1)).c_str());
    const int n = static_cast<int>(digits.size());

    std::string scientific = digits.substr(0, 1);
    if (n > 1) {
        scientific += '.';
        scientific += digits.substr(1);
    }
    const int absExp = exponent < 0 ? -exponent : exponent;
    scientific += exponent < 0 ? "e-" : "e+";
    if (absExp < 10) {
        scientific += '0';
    }
    scientific += std::to_string(absExp);

    std::string fixed;
    if (exponent < 0) {
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= n) {
        // A whole number: of the texts of this length that read back, the exact one is closest
        // (to_chars writes 2^60 as 1152921504606846976, not ...6000).
        char whole[330];
        std::snprintf(whole, sizeof whole, "%.0f", negative ? -v : v);
        fixed = whole;
    } else {
        fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                digits.substr(static_cast<size_t>(exponent + 1));
    }
    // The shorter of the two, fixed on a tie, as std::to_chars chooses.
    std::string result = scientific.size() < fixed.size() ? scientific : fixed;
    return negative ? "-" + result : result;
}

bool parseDouble(std::string_view text, double& out) {
#if defined(__cpp_lib_to_chars)
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    out = v;
    return true;
#else
    return parseDoublePortable(text, out);
#endif
}

std::string formatNumber(double v) {
    if (v == 0) {
        return "0";  // no "-0"
    }
#if defined(__cpp_lib_to_chars)
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : formatNumberPortable(v);
#else
    return formatNumberPortable(v);
#endif
}

}  // namespace FlxStringUtil
}  // namespace flixel
