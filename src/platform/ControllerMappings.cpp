#include "platform/ControllerMappings.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/FileRead.h"
#include "platform/Log.h"

namespace platform {

namespace {

// SDL's reasons can quote a whole line back; a warning keeps to its start.
constexpr size_t MAX_REASON = 100;

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// SDL reads any text as a GUID (a letter that is no hex digit counts as 0) and would keep a
// mapping for a pad that cannot exist; only its 32 hex digits, or "xinput", name one.
bool isGuid(std::string_view s) {
    if (s == "xinput") {
        return true;
    }
    if (s.size() != 32) {
        return false;
    }
    for (const char c : s) {
        if (!isHex(c)) {
            return false;
        }
    }
    return true;
}

// The value of a line's "platform:" field, or nothing when it names none (for every platform).
std::optional<std::string_view> platformOf(std::string_view line) {
    constexpr std::string_view FIELD = "platform:";
    for (size_t at = line.find(','); at != std::string_view::npos; at = line.find(',', at + 1)) {
        const std::string_view field = line.substr(at + 1);
        if (field.size() >= FIELD.size() && sameWord(field.substr(0, FIELD.size()), FIELD)) {
            const std::string_view value = field.substr(FIELD.size());
            return value.substr(0, value.find(','));
        }
    }
    return std::nullopt;
}

}  // namespace

MappingResult addControllerMappings(std::string_view text) {
    MappingResult result;
    const std::string_view here = SDL_GetPlatform();
    size_t at = 0;
    int number = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') {
            continue;
        }
        ++result.lines;
        auto refuse = [&](const std::string& why) {
            if (result.problem.empty()) {
                result.problem = "line " + std::to_string(number) + ": " + why;
            }
        };
        const std::string_view guid = line.substr(0, line.find(','));
        if (!isGuid(guid)) {
            refuse("the GUID is not 32 hexadecimal digits");
            continue;
        }
        if (line.find('\0') != std::string_view::npos) {
            refuse("holds a NUL byte");
            continue;
        }
        if (const auto platform = platformOf(line); platform && !sameWord(*platform, here)) {
            ++result.otherPlatforms;
            continue;
        }
        // 1: a new pad, 0: a pad SDL knew before, now mapped anew (or one it ranks higher
        // elsewhere, as SDL_GAMECONTROLLERCONFIG's); -1: refused.
        if (SDL_GameControllerAddMapping(std::string(line).c_str()) >= 0) {
            ++result.taken;
        } else {
            std::string why = SDL_GetError();
            if (why.size() > MAX_REASON) {
                why = why.substr(0, MAX_REASON) + "...";
            }
            refuse("SDL cannot use it (" + why + ")");
        }
    }
    return result;
}

void addControllerMappingFile(const std::string& path) {
    if (path.empty()) {
        return;
    }
    std::string why;
    const std::optional<std::string> text =
        readRegularFile(path, MAX_MAPPING_FILE_BYTES, "a controller mapping file", &why);
    if (!text) {
        if (why != "file not found") {
            logWarning(path + ": " + why);
        }
        return;
    }
    const MappingResult result = addControllerMappings(*text);
    if (result.yieldsNothing()) {
        logWarning(path + ": holds no controller mapping SDL can use (" + result.problem + ")");
    }
}

}  // namespace platform
