/*
 * Turns an error or a warning into one escaped line and either writes it to stderr at once or
 * keeps it in memory. logError and logWarning both end in writeLine, which looks at the holding
 * flag under the mutex that also guards the kept lines. holdMessages sets that flag, and
 * releaseMessages clears it and writes or drops what has gathered.
 */
#include "platform/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/AppInfo.h"

namespace platform {

namespace {

bool warningsEnabled = true;

// The lines held back, and whether lines are held at all.
struct Held {
    std::mutex mutex;
    bool holding = false;
    std::vector<std::string> lines;
};
// Built on first use, so a message logged while other static objects are still being constructed
// finds a ready mutex.
Held& held() {
    static Held h;
    return h;
}

void writeLine(const std::string& line) {
    {
        // The lock ends with this block, so the mutex is not held while stderr is being written.
        Held& h = held();
        const std::lock_guard<std::mutex> lock(h.mutex);
        if (h.holding) {
            h.lines.push_back(line);
            return;
        }
    }
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// The length of the UTF-8 sequence starting at text[i] that is well formed and no C1 control
// (U+0080 to U+009F), or 0.
size_t printableSequence(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        // The minimum is 0xA0 rather than 0x80 to refuse the C1 controls: C2 85 decodes to 0x85
        // and gives 0.
        length = 2, min = 0xA0, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, code = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) {
            return 0;
        }
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // Below the minimum lie the overlong forms: E0 80 AF decodes to 0x2F, under 0x800, and is
    // refused.
    return code >= min && code <= 0x10FFFF && !surrogate ? length : 0;
}

}  // namespace

std::string printable(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (const size_t n = c >= 0x80 ? printableSequence(text, i) : 0; n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // Only one byte is consumed, so the next is judged afresh: E2 41 comes out as \xe2A.
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 0xFu];
            ++i;
        }
    }
    return out;
}

void logError(const std::string& message) {
    writeLine(appInfo().name + ": error: " + printable(message) + "\n");
}

void logWarning(const std::string& message) {
    if (!warningsEnabled) {
        return;
    }
    writeLine(appInfo().name + ": warning: " + printable(message) + "\n");
}

void holdMessages() {
    Held& h = held();
    const std::lock_guard<std::mutex> lock(h.mutex);
    h.holding = true;
}

bool holdingMessages() {
    Held& h = held();
    const std::lock_guard<std::mutex> lock(h.mutex);
    return h.holding;
}

void releaseMessages(bool write) {
    std::vector<std::string> lines;
    {
        Held& h = held();
        const std::lock_guard<std::mutex> lock(h.mutex);
        h.holding = false;
        // The swap leaves the shared list empty for the next hold and lets the writing happen
        // outside the lock.
        lines.swap(h.lines);
    }
    for (const std::string& line : write ? lines : std::vector<std::string>{}) {
        std::fputs(line.c_str(), stderr);
    }
    std::fflush(stderr);
}

void setWarningsEnabled(bool enabled) {
    warningsEnabled = enabled;
}

}  // namespace platform
