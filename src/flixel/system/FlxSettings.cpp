/*
 * Turns a set of game settings into `key = value` text and back, and keeps that text in a per-user
 * file. Loading parses the text into a settings object, falling back to the defaults when the file
 * is unusable. Saving goes the other way: the settings become string pairs, which are worked into
 * the text the file holds at that moment, so its comments and unrelated keys survive. Parsing,
 * comparing and writing share the same rounding of the volume, so a value read and saved again
 * does not count as changed.
 */
#include "flixel/system/FlxSettings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "flixel/util/FlxStringUtil.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Log.h"

namespace flixel {

namespace {

// A settings file is a few lines; anything much larger is not one.
constexpr uint64_t MAX_BYTES = 64 * 1024;

// A line, or either side of its `key = value`, without the blanks at its ends.
std::string trim(const std::string& s) {
    return std::string(FlxStringUtil::trim(s));
}

// Accepts exactly these two lower-case words; for anything else `*out` is left as it was and the
// caller reports the error.
bool readBool(const std::string& v, bool* out) {
    if (v == "true") {
        *out = true;
        return true;
    }
    if (v == "false") {
        *out = false;
        return true;
    }
    return false;
}

}  // namespace

std::string FlxSettings::defaultPath(const std::string& appName) {
    std::string folder;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty value is passed over in favour of HOME, since it would make the path
    // depend on the working directory. With neither usable the result is empty, which load() takes
    // to mean the defaults.
    if (xdg != nullptr && xdg[0] == '/') {
        folder = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.config";
    } else {
        return "";
    }
    return folder + "/" + appName + "/settings.txt";
}

std::vector<std::pair<std::string, std::string>> FlxSettings::entries() const {
    std::ostringstream level;
    // Rounded to tenths, so 0.30000000000000004 is written as 0.3 and a full volume as 1.
    level << std::lround(volume * 10) / 10.0;
    auto word = [](bool b) { return std::string(b ? "true" : "false"); };
    std::vector<std::pair<std::string, std::string>> out = {{"volume", level.str()},
                                                            {"muted", word(muted)},
                                                            {"fullscreen", word(fullscreen)},
                                                            {"integer_scale", word(integerScale)}};
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

std::string FlxSettings::text() const {
    std::string out = "# The game writes this file whenever one of these changes.\n";
    for (const auto& [key, value] : entries()) {
        out += key + " = " + value + "\n";
    }
    return out;
}

// Copies the text line by line, swapping in the changed values and appending the keys it did not
// find. With muted = true and volume = 0.5 as changes, a file holding `muted = false` and a
// comment becomes `muted = true`, the same comment, then `volume = 0.5`.
std::string FlxSettings::merged(const std::string& text,
                                const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string out;
    std::vector<bool> found(changes.size(), false);
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, next - at);
        const std::string bare = trim(line.substr(0, line.find('\n')));
        const size_t eq = bare.find('=');
        bool replaced = false;
        if (!bare.empty() && bare[0] != '#' && eq != std::string::npos) {
            const std::string key = trim(bare.substr(0, eq));
            for (size_t i = 0; i < changes.size(); ++i) {
                if (changes[i].first == key) {
                    out += key + " = " + changes[i].second + "\n";
                    // Marking the change as found keeps it from being appended below. If the file
                    // repeats the key, each occurrence is replaced, so the last one, which parse()
                    // lets win, is also up to date.
                    found[i] = replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            out += line;
            // A last line without a newline gets one, or the first appended key would run on from
            // it.
            if (next == text.size() && end == std::string::npos) {
                out += "\n";
            }
        }
        at = next;
    }
    for (size_t i = 0; i < changes.size(); ++i) {
        if (!found[i]) {
            out += changes[i].first + " = " + changes[i].second + "\n";
        }
    }
    return out;
}

std::optional<FlxSettings> FlxSettings::parse(const std::string& text, std::string* error) {
    FlxSettings s;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) -> std::optional<FlxSettings> {
        // write() passes no error string, as it only asks whether the text parses.
        if (error != nullptr) {
            *error = "line " + std::to_string(number) + ": " + why;
        }
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in a message matches the line in
        // an editor.
        ++number;
        line = trim(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The first '=' splits the line, so a value may contain more of them: `a = b=c` gives the
        // key a and the value b=c.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            return fail("expected 'key = value'");
        }
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        if (key == "volume") {
            char* end = nullptr;
            const double v = std::strtod(value.c_str(), &end);
            // The empty check is needed because strtod reads nothing as 0 without complaint. Text
            // after the number, as in `0.5x`, is refused, and the negated range test also refuses
            // NaN.
            if (value.empty() || end == nullptr || *end != '\0' || !(v >= 0.0 && v <= 1.0)) {
                return fail("volume '" + value + "' is not a number from 0 to 1");
            }
            // To the nearest tenth, halves upward: 0.75 becomes 0.8.
            s.volume = std::lround(v * 10) / 10.0;
        } else if (key == "muted" || key == "fullscreen" || key == "integer_scale") {
            bool b = false;
            if (!readBool(value, &b)) {
                return fail(key + " '" + value + "' is not true or false");
            }
            (key == "muted" ? s.muted : key == "fullscreen" ? s.fullscreen : s.integerScale) = b;
        } else if (!key.empty()) {
            // The program's own keys, kept for it to read and written back as they were.
            s.set(key, value);
        }
    }
    return s;
}

std::optional<std::string> FlxSettings::get(const std::string& key) const {
    for (const auto& [k, v] : extra) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

// Overwrites in place, so a key keeps its position and, when repeated in a file, ends up here once
// with its last value.
void FlxSettings::set(const std::string& key, const std::string& value) {
    for (auto& [k, v] : extra) {
        if (k == key) {
            v = value;
            return;
        }
    }
    extra.emplace_back(key, value);
}

FlxSettings FlxSettings::load(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    std::string why;
    // Only a regular file is opened, without blocking, and read under the cap.
    const std::optional<std::string> text =
        platform::readRegularFile(path, MAX_BYTES, "a settings file", &why);
    if (!text) {
        // A missing file is normal on a first run and gives no warning. The test relies on the
        // exact wording of the reason from readRegularFile().
        if (why != "file not found") {
            platform::logWarning(path + ": cannot read the settings (" + why +
                                 "); using the defaults");
        }
        return {};
    }
    // One bad line discards the whole file's settings, not just that line's.
    std::optional<FlxSettings> s = parse(*text, &why);
    if (!s) {
        platform::logWarning(path + ": " + why + "; using the default settings");
        return {};
    }
    return *s;
}

bool FlxSettings::save(const std::string& path, const FlxSettings& since,
                       std::string* error) const {
    std::vector<std::pair<std::string, std::string>> changes;
    const auto mine = entries();
    const auto before = since.entries();
    // The framework's keys come first, in the same order on both sides; the program's own are
    // matched by name (a new one is a change).
    const size_t framework = mine.size() - extra.size();
    for (size_t i = 0; i < mine.size(); ++i) {
        const std::optional<std::string> was =
            i < framework ? std::optional<std::string>(before[i].second) : since.get(mine[i].first);
        // A key absent from `since` yields no value, which differs from any string and so counts
        // as a change. Going from volume 0.5 to 0.52 does not, as both read 0.5.
        if (was != mine[i].second) {
            changes.push_back(mine[i]);
        }
    }
    return write(path, changes, error);
}

bool FlxSettings::save(const std::string& path, std::string* error) const {
    return write(path, entries(), error);
}

// Merges into the current text if that parses; otherwise, or with no file yet, writes every
// setting rather than just the changes.
bool FlxSettings::write(const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& changes,
                        std::string* error) const {
    std::string why;
    const bool saved = platform::updateFile(
        path, MAX_BYTES,
        [&](const std::optional<std::string>& current) {
            // What another game (or the player) wrote meanwhile stays, unless it makes no sense.
            return current && parse(*current, nullptr) ? merged(*current, changes) : text();
        },
        &why);
    if (!saved && error != nullptr) {
        *error = path + ": cannot save the settings (" + why + ")";
    }
    return saved;
}

}  // namespace flixel
