/*
 * Best times, death counts and ghost paths are kept here in memory and moved to and from a text
 * file. open() fills the current records, offerWin() improves them, and keep() writes them out
 * through save(), which first merges in what the file holds by then. text() and parse() are two
 * halves of one format, used by loading and merging alike, so a change to one needs the same
 * change in the other. Text that parse() refuses counts as no records at all, never as part of
 * them.
 */
#include "game/run/Records.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "flixel/util/FlxStringUtil.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Log.h"

using flixel::FlxStringUtil::formatNumber;
using flixel::FlxStringUtil::parseWhole;
using flixel::FlxStringUtil::trim;

namespace {

// Three paths of an hour each, written out, stay well under this; anything larger is no records
// file of ours.
constexpr uint64_t MAX_BYTES = 32ull * 1024 * 1024;

// Appends one frame for each blank-separated word. On failure the frames read so far stay in path,
// so the caller must drop the result, as parse() does. An empty value succeeds with no frames.
bool readGhost(std::string_view value, std::vector<GhostFrame>* path) {
    while (!(value = trim(value)).empty()) {
        const size_t space = value.find_first_of(" \t");
        const std::string_view word = value.substr(0, space);
        value = space == std::string_view::npos ? std::string_view() : value.substr(space);
        // x,y,frame,l|r
        std::string_view parts[4];
        std::string_view rest = word;
        for (int i = 0; i < 4; ++i) {
            const size_t comma = rest.find(',');
            // The first three parts must end at a comma and the fourth must not: "1,2,3" fails at
            // i = 2, and "1,2,3,l,5" fails at i = 3.
            if ((comma == std::string_view::npos) != (i == 3)) {
                return false;
            }
            parts[i] = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        GhostFrame f;
        // The size is tested before the push, so path stops at MAX_GHOST_FRAMES and one more word
        // refuses the whole list.
        if (!parseWhole(parts[0], f.x) || !parseWhole(parts[1], f.y) || !std::isfinite(f.x) ||
            !std::isfinite(f.y) || !parseWhole(parts[2], f.frame) || f.frame < 0 ||
            (parts[3] != "l" && parts[3] != "r") || path->size() >= Records::MAX_GHOST_FRAMES) {
            return false;
        }
        f.facingLeft = parts[3] == "l";
        path->push_back(f);
    }
    return true;
}

}  // namespace

std::string Records::defaultPath(const std::string& appName) {
    std::string folder;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty value fails this test too, since its first character is the terminator. With
    // HOME=/home/me and appName "korvessa" the fallback gives
    // /home/me/.local/share/korvessa/records.txt.
    if (xdg != nullptr && xdg[0] == '/') {
        folder = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.local/share";
    } else {
        return "";
    }
    return folder + "/" + appName + "/records.txt";
}

LevelRecord* Records::level(int number) {
    // The range is checked before the cast, which would turn a negative index into a huge one.
    return number >= 1 && number <= LEVELS ? &levels[static_cast<size_t>(number - 1)] : nullptr;
}

const LevelRecord* Records::level(int number) const {
    return number >= 1 && number <= LEVELS ? &levels[static_cast<size_t>(number - 1)] : nullptr;
}

// Time and deaths are judged separately, so the two bests may come from different wins. With 1800
// updates and 2 deaths on record, a win of 1900 updates and 0 deaths changes only the deaths, and
// returns true. A tie changes nothing.
bool Records::offerWin(int number, long long updates, int deaths, std::vector<GhostFrame> path) {
    LevelRecord* r = level(number);
    if (r == nullptr || updates < 1) {
        return false;
    }
    bool changed = false;
    if (!r->best || updates < *r->best) {
        // parse() refuses a ghost whose length differs from its best time, so a path of any other
        // length must not be stored, nor the slower win's ghost left behind.
        r->best = updates;
        // The path of a win too long to keep leaves no ghost rather than a wrong one.
        if (path.size() == static_cast<size_t>(updates) && path.size() <= MAX_GHOST_FRAMES) {
            r->ghost = std::move(path);
        } else {
            r->ghost.clear();
        }
        changed = true;
    }
    if (!r->fewestDeaths || deaths < *r->fewestDeaths) {
        r->fewestDeaths = deaths;
        changed = true;
    }
    return changed;
}

std::string Records::text() const {
    std::ostringstream out;
    out << "# The best of each level: written by the game after a win that beats one.\n";
    for (int n = 1; n <= LEVELS; ++n) {
        const LevelRecord& r = *level(n);
        const std::string prefix = "level" + std::to_string(n) + ".";
        // Unset values get no line, and parse() leaves them unset on the way back.
        if (r.best) {
            out << prefix << "best = " << *r.best << "\n";
        }
        if (r.fewestDeaths) {
            out << prefix << "deaths = " << *r.fewestDeaths << "\n";
        }
        if (!r.ghost.empty()) {
            out << prefix << "ghost =";
            for (const GhostFrame& f : r.ghost) {
                out << ' ' << formatNumber(f.x) << ',' << formatNumber(f.y) << ',' << f.frame << ','
                    << (f.facingLeft ? 'l' : 'r');
            }
            out << "\n";
        }
    }
    return out.str();
}

std::optional<Records> Records::parse(const std::string& text, std::string* error) {
    Records records;
    int number = 0;
    auto fail = [&](const std::string& why) -> std::optional<Records> {
        if (error != nullptr) {
            *error = "line " + std::to_string(number) + ": " + why;
        }
        return std::nullopt;
    };
    std::string_view all(text);
    while (!all.empty()) {
        const size_t nl = all.find('\n');
        std::string_view line = trim(all.substr(0, nl));
        // A last line without a newline leaves nothing over, which ends the loop.
        all = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);
        ++number;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            return fail("expected 'key = value'");
        }
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        // levelN.what
        const size_t dot = key.find('.');
        int n = 0;
        // The prefix test comes first, so a dot can be found no earlier than index 5 and dot - 5
        // cannot wrap. For "level2.best" the dot is at 6, which leaves the one character "2".
        if (!key.starts_with("level") || dot == std::string_view::npos ||
            !parseWhole(key.substr(5, dot - 5), n) || records.level(n) == nullptr) {
            continue;  // not ours (a later version's, or a level this one lacks)
        }
        LevelRecord& r = *records.level(n);
        const std::string_view what = key.substr(dot + 1);
        const std::string shown(key);
        if (what == "best") {
            long long updates = 0;
            if (!parseWhole(value, updates) || updates < 1) {
                return fail(shown + " '" + std::string(value) + "' is not a number of updates");
            }
            r.best = updates;
        } else if (what == "deaths") {
            int deaths = 0;
            if (!parseWhole(value, deaths) || deaths < 0) {
                return fail(shown + " '" + std::string(value) + "' is not a number of deaths");
            }
            r.fewestDeaths = deaths;
        } else if (what == "ghost") {
            // A repeated ghost line replaces the earlier one instead of adding to it.
            r.ghost.clear();
            if (!readGhost(value, &r.ghost)) {
                return fail(shown + " is not a list of x,y,frame,l|r");
            }
        }
    }
    // Checked only after the last line, because a ghost may stand before its best time in the
    // file. A best time without a ghost is fine: offerWin() leaves that for a win too long to
    // keep.
    for (int n = 1; n <= LEVELS; ++n) {
        const LevelRecord& r = *records.level(n);
        // A path belongs to its best time, one frame per update.
        if (!r.ghost.empty() && (!r.best || static_cast<size_t>(*r.best) != r.ghost.size())) {
            number = 0;
            return fail("level" + std::to_string(n) + ".ghost does not match its best time");
        }
    }
    return records;
}

Records Records::load(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    std::string why;
    const std::optional<std::string> text =
        platform::readRegularFile(path, MAX_BYTES, "a records file", &why);
    if (!text) {
        // A missing file is the normal first start. The test matches the message's exact wording,
        // so rewording it in the reader would bring a warning here.
        if (why != "file not found") {
            platform::logWarning(path + ": cannot read the records (" + why +
                                 "); starting with none");
        }
        return {};
    }
    std::optional<Records> r = parse(*text, &why);
    if (!r) {
        platform::logWarning(path + ": " + why + "; starting with no records");
        return {};
    }
    return *r;
}

bool Records::save(const std::string& path, std::string* error) const {
    std::string why;
    // Written as the settings are (platform::updateFile): over what the file holds at the time,
    // so a second game's better times meanwhile are kept beside ours.
    const bool saved = platform::updateFile(
        path, MAX_BYTES,
        [this](const std::optional<std::string>& onDisk) {
            // The merge works on a copy, so better times found on disk reach the file but not the
            // records in memory.
            Records both = *this;
            if (onDisk) {
                // Text that does not parse adds nothing, and our records alone are written.
                if (std::optional<Records> theirs = parse(*onDisk, nullptr)) {
                    for (int n = 1; n <= LEVELS; ++n) {
                        const LevelRecord& r = *theirs->level(n);
                        LevelRecord& mine = *both.level(n);
                        // The ghost moves together with its time, even when it is empty, to keep
                        // their lengths matched. If ours is 1500 and the file has 1400, both the
                        // 1400 and its path are taken; on a tie ours stays.
                        if (r.best && (!mine.best || *r.best < *mine.best)) {
                            mine.best = r.best;
                            mine.ghost = r.ghost;
                        }
                        if (r.fewestDeaths &&
                            (!mine.fewestDeaths || *r.fewestDeaths < *mine.fewestDeaths)) {
                            mine.fewestDeaths = r.fewestDeaths;
                        }
                    }
                }
            }
            return both.text();
        },
        &why);
    if (!saved && error != nullptr) {
        *error = path + ": cannot save the records (" + why + ")";
    }
    return saved;
}

// Replaces all the current records, so it belongs before the first win of a run. The name is kept
// even when nothing was loaded, which lets a later keep() create the file.
void Records::open(const std::string& path) {
    file = path;
    current = load(path);
}

// A failed save leaves the current records as they are, so the next call tries to write them all
// again.
void Records::keep() {
    if (file.empty()) {
        return;
    }
    std::string error;
    if (!current.save(file, &error)) {
        platform::logWarning(error);
    }
}
