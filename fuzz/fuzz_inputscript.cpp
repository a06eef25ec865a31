// Feeds arbitrary bytes to the input-script reader. A message naming the line is the expected
// answer to a bad script; a script that reads must write back to the same events, and no message
// may carry a control byte to the terminal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "flixel/system/InputScript.h"
#include "platform/Log.h"

namespace {

void check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

bool printableLine(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = flixel::InputScript::parse(text, "fuzz.txt", &error);
    if (!script) {
        check(error.rfind("fuzz.txt:", 0) == 0);
        check(printableLine(platform::printable(error)));
        return 0;
    }
    // What reads back in must be written out the same way and read back to the same events.
    std::string written;
    for (const auto& entry : script->entries()) {
        written += flixel::InputScript::formatLine(entry.frame, entry.event) + "\n";
    }
    const auto again = flixel::InputScript::parse(written, "again.txt", &error);
    check(again.has_value());
    check(again->entries().size() == script->entries().size());
    for (size_t i = 0; i < again->entries().size(); ++i) {
        const auto& a = again->entries()[i];
        const auto& b = script->entries()[i];
        check(a.frame == b.frame);
        check(flixel::InputScript::formatLine(a.frame, a.event) ==
              flixel::InputScript::formatLine(b.frame, b.event));
    }
    return 0;
}
