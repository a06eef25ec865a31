/*
 * Turns program arguments, or the query part of a web address, into a filled CommandLine. Options
 * are rows of one table: the parser looks up each argument by name, fetches a value if the row
 * asks for one, and calls the row's function, which stores the result or returns an error text.
 * Parsing stops at the first error. Rules that involve several options are checked only after all
 * the arguments have been read, so the order in which options are given does not matter to them. A
 * web query is first rewritten as ordinary arguments, so it can go through the same checks.
 */
#include "game/run/CommandLine.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "flixel/system/FlxAssets.h"
#include "game/level/Levels.h"

namespace {

// A whole number written with digits only, in [min, max].
template <typename T>
bool parseWhole(const std::string& text, T min, T max, T* out) {
    // std::from_chars accepts a minus sign for signed types, so the first character is tested
    // here: "-5" is refused before any conversion. Empty text is refused too.
    if (text.empty() || text[0] < '0' || text[0] > '9') {
        return false;
    }
    T v{};
    // from_chars stops at the first character it cannot use and reports overflow through ec. For
    // "12x" the end pointer stops at the x, short of the end of the text, so the check below
    // refuses it instead of accepting 12.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) {
        return false;
    }
    *out = v;
    // Only this path writes to out; after a failure the caller's variable keeps its old value.
    return true;
}

using Error = std::optional<std::string>;

Error frames(CommandLine& cl, const std::string& v) {
    long long n = 0;
    if (!parseWhole<long long>(v, 1, 1'000'000'000'000LL, &n)) {
        return "--frames: '" + v + "' is not a positive whole number";
    }
    cl.options.frames = n;
    return std::nullopt;
}

// The full 64-bit range is allowed, zero included. One more than UINT64_MAX overflows in
// from_chars and is reported as an error rather than wrapping to 0.
Error seed(CommandLine& cl, const std::string& v) {
    uint64_t n = 0;
    if (!parseWhole<uint64_t>(v, 0, UINT64_MAX, &n)) {
        return "--seed: '" + v + "' is not a whole number from 0 to " + std::to_string(UINT64_MAX);
    }
    cl.options.seed = n;
    return std::nullopt;
}

Error screenshot(CommandLine& cl, const std::string& v) {
    // The first colon splits the value, so later colons belong to the file name: "10:a:b.png"
    // means update 10 and file "a:b.png".
    const size_t colon = v.find(':');
    if (colon == std::string::npos) {
        return "--screenshot: '" + v + "' is not N:FILE.png (no colon)";
    }
    long long n = 0;
    if (!parseWhole<long long>(v.substr(0, colon), 1, 1'000'000'000'000LL, &n)) {
        return "--screenshot: '" + v.substr(0, colon) +
               "' is not a positive whole number of updates";
    }
    std::string file = v.substr(colon + 1);
    if (file.empty()) {
        return "--screenshot: '" + v + "' has no file name after the colon";
    }
    // Appending is what makes the option repeatable. Options that assign a single field instead
    // keep the last value given.
    cl.options.screenshots.emplace_back(n, file);
    return std::nullopt;
}

Error level(CommandLine& cl, const std::string& v) {
    int n = 0;
    // The upper limit comes from Levels, so the accepted range follows the number of levels
    // without a change here.
    if (!parseWhole<int>(v, 1, Levels::count(), &n)) {
        return "--level: '" + v + "' is not a level number (" + Levels::numberRange() + ")";
    }
    cl.game.startLevel = n;
    return std::nullopt;
}

// File names given here are the player's, relative to the current folder, even when they begin
// with "assets/": the ones that would read as a game path are kept from the data folder.
// One option: its name; for an option with a value, the error when the value is missing (and
// whether an empty one counts as missing); what it does to the command line.
struct Option {
    // Compared as a whole word, so "--frames=5" does not match "--frames"; the value has to be a
    // separate argument.
    const char* name;
    const char* needs;  // null: a flag without a value
    bool needsText;     // an empty value is missing too
    // Returns an empty optional on success and the full error line otherwise. Flags receive an
    // empty value and ignore it.
    Error (*apply)(CommandLine& cl, const std::string& value);
};

// Must stay above OPTIONS and must not be a temporary: the table keeps the pointer from c_str(),
// and objects in one source file are initialized from top to bottom.
const std::string LEVEL_NEEDS = "--level needs a level number (" + Levels::numberRange() + ")";

// Rows with needsText false that take a value leave an empty one to their own parser, which
// refuses it with a more exact message: an empty --frames value is reported as not being a
// positive whole number.
const Option OPTIONS[] = {
    {"--check-map", "--check-map needs a map file (FILE.tmx)", true,
     [](CommandLine& cl, const std::string& v) -> Error {
         cl.checkMap = flixel::FlxAssets::playerPath(v);
         return std::nullopt;
     }},
    {"--headless", nullptr, false,
     [](CommandLine& cl, const std::string&) -> Error {
         cl.options.headless = true;
         return std::nullopt;
     }},
    {"--debug", nullptr, false,
     [](CommandLine& cl, const std::string&) -> Error {
         cl.options.debug = true;
         return std::nullopt;
     }},
    {"--integer-scale", nullptr, false,
     [](CommandLine& cl, const std::string&) -> Error {
         cl.options.integerScale = true;
         return std::nullopt;
     }},
    {"--frames", "--frames needs a number of updates", false, frames},
    {"--seed", "--seed needs a number", false, seed},
    {"--input", "--input needs a file name", true,
     [](CommandLine& cl, const std::string& v) -> Error {
         cl.options.inputScript = v;
         return std::nullopt;
     }},
    {"--record", "--record needs a file name", true,
     [](CommandLine& cl, const std::string& v) -> Error {
         cl.options.recordFile = v;
         return std::nullopt;
     }},
    {"--trace", "--trace needs a file name", true,
     [](CommandLine& cl, const std::string& v) -> Error {
         cl.options.traceFile = v;
         return std::nullopt;
     }},
    {"--map", "--map needs a file name", true,
     [](CommandLine& cl, const std::string& v) -> Error {
         cl.game.mapFile = flixel::FlxAssets::playerPath(v);
         return std::nullopt;
     }},
    {"--watch", nullptr, false,
     [](CommandLine& cl, const std::string&) -> Error {
         cl.game.watch = true;
         return std::nullopt;
     }},
    {"--referee", "--referee needs a file name", true,
     [](CommandLine& cl, const std::string& v) -> Error {
         cl.game.refereeFile = v;
         return std::nullopt;
     }},
    {"--records", "--records needs a file name", true,
     [](CommandLine& cl, const std::string& v) -> Error {
         cl.game.recordsFile = v;
         return std::nullopt;
     }},
    {"--screenshot", "--screenshot needs N:FILE.png", false, screenshot},
    {"--level", LEVEL_NEEDS.c_str(), false, level},
};

// Returns a pointer into the static table, so it stays valid and must not be freed; null means no
// such option.
const Option* findOption(const std::string& name) {
    for (const Option& option : OPTIONS) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

// Gives 0 to 15, or -1 for any other character, which lets callers test and convert with the same
// function.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// One name or value of an address query: "+" is a space and "%XX" a byte; a '%' not followed by
// two hex digits stays as it is.
std::string decodeQueryPart(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 &&
                   hexDigit(s[i + 2]) >= 0) {
            // For "%41" this gives 4 * 16 + 1 = 65, the letter A. Decoded bytes are not scanned
            // again, so "%2B" yields a real plus sign and not a space.
            out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            // Skips the two digits; the loop's own step moves past the percent sign.
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A word that names a Tiled map rather than an option: it ends in ".tmx" (in any case).
bool isMapPath(const std::string& word) {
    // The length test keeps the substr below in range and refuses a bare ".tmx" with no name
    // before it. A leading dash marks an option, even if the word ends in .tmx.
    if (word.size() <= 4 || word[0] == '-') {
        return false;
    }
    std::string ending = word.substr(word.size() - 4);
    for (char& c : ending) {
        // tolower is undefined for negative values other than EOF, and a plain char above 127 may
        // be negative, hence the cast to unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ending == ".tmx";
}

}  // namespace

std::vector<std::string> CommandLine::argsFromQuery(std::string_view query) {
    if (!query.empty() && query[0] == '?') {
        query.remove_prefix(1);
    }
    std::vector<std::string> args;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        // With no ampersand left, amp is npos and substr takes the whole rest. "level=2&debug"
        // gives the pair "level=2" and leaves "debug"; the next round takes that and empties the
        // query, which ends the loop.
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const size_t eq = pair.find('=');
        // Splitting comes before decoding, so an encoded "%26" or "%3D" ends up inside a name or
        // value instead of acting as a separator.
        const std::string name = decodeQueryPart(pair.substr(0, eq));
        const bool hasValue = eq != std::string_view::npos;
        // A name without an equals sign gets an empty value. That is neither "0" nor "false", so a
        // bare "debug" switches the option on.
        const std::string value = hasValue ? decodeQueryPart(pair.substr(eq + 1)) : "";
        if (name == "level") {
            args.push_back("--level");
            // Passed on even when empty or malformed, so that parse reports the bad level instead
            // of it being dropped silently.
            args.push_back(value);
        } else if (name == "debug" && value != "0" && value != "false") {
            args.push_back("--debug");
        } else if (name == "trace" && value != "0" && value != "false") {
            // The page's standard output is its console, a line at a time.
            args.push_back("--trace");
            args.push_back("/dev/stdout");
        }
    }
    return args;
}

CommandLine CommandLine::parse(int argc, char** argv) {
    std::vector<std::string> args;
    // Starts at 1 because argv[0] is the program name.
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return parse(args);
}

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine cl;
    // Returns a copy of cl as filled so far, so options read before the error are still set in it;
    // callers should look at action first.
    auto fail = [&](const std::string& what) {
        cl.action = Action::Error;
        cl.error = what;
        return cl;
    };
    // A map's path alone, as a file manager opens a map with the game: played as --map plays it.
    if (args.size() == 1 && isMapPath(args[0])) {
        // The new list has two entries, so the size test above cannot match again and the
        // recursion ends after one step.
        return parse(std::vector<std::string>{"--map", args[0]});
    }

    // Arguments are handled from left to right, and help or an error ends the work at once:
    // "--help --bogus" shows the help, while "--bogus --help" is an error.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& opt = args[i];
        if (opt == "--help") {
            cl.action = Action::Help;
            return cl;
        }
        const Option* option = findOption(opt);
        if (option == nullptr) {
            return fail(opt.rfind('-', 0) == 0 ? "unknown option '" + opt + "'"
                                               : "unexpected argument '" + opt + "'");
        }
        std::string value;
        if (option->needs != nullptr) {
            // The value is the next argument; another option in its place means it was forgotten.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0 ||
                (option->needsText && args[i + 1].empty())) {
                // Only a double dash counts as another option here. A value such as "-5" goes
                // through to the option's own parser, which can then name it in its message.
                return fail(option->needs);
            }
            // Moves the loop index onto the value, so the next round does not read it as an
            // option.
            value = args[++i];
        }
        if (Error error = option->apply(cl, value)) {
            return fail(*error);
        }
    }
    // Checking a map is a task of its own: the run options do not apply to it.
    if (!cl.checkMap.empty()) {
        // Returning here skips the --watch rules below, but every argument has already been
        // parsed, so a bad value in another option still ends in an error.
        cl.action = Action::CheckMap;
        return cl;
    }
    if (cl.game.watch && cl.game.mapFile.empty()) {
        return fail("--watch needs --map FILE.tmx (it reloads that map when it is saved)");
    }
    // A reload is a restart no play rule explains, and no replay script can hold a save.
    if (cl.game.watch && !cl.game.refereeFile.empty()) {
        return fail(
            "--watch and --referee cannot be used together (a reload is not a move of play)");
    }
    return cl;
}

// The text is written by hand and not built from OPTIONS, so a new table row needs its own lines
// here. Only the level range is filled in at run time.
std::string CommandLine::usage() {
    return "usage: korvessa [--headless] [--frames N] [--seed N] [--input FILE] [--record FILE]\n"
           "                [--trace FILE] [--screenshot N:FILE.png]... [--level N] "
           "[--map FILE.tmx [--watch]]\n"
           "                [--referee FILE] [--records FILE] [--debug] [--integer-scale] "
           "[--help]\n"
           "       korvessa --check-map FILE.tmx\n"
           "\n"
           "  --headless               no window, no audio, no waiting: run as fast as possible\n"
           "  --frames N               stop after N updates (exit code 0)\n"
           "  --seed N                 seed the random generator (default 1)\n"
           "  --input FILE             replay the input events of a script\n"
           "  --record FILE            write the input of this session as a script\n"
           "  --trace FILE             write one JSON line per update\n"
           "  --screenshot N:FILE.png  save the picture drawn after update N (repeatable)\n"
           "  --level N                start in level N (" +
           Levels::numberRange() +
           ") instead of the title menu\n"
           "  --map FILE.tmx           play this Tiled map\n"
           "  --watch                  with --map: reload the level whenever the map, its\n"
           "                           tile sheet or its .tsx tileset is saved\n"
           "  --referee FILE           check the world after every update; on the first fault\n"
           "                           write a script replaying it to FILE and exit with 3\n"
           "  --records FILE           keep the best times and their ghosts in FILE (headless\n"
           "                           runs keep none without it)\n"
           "  --debug                  show hitboxes, ladders, the spawn zone, world bounds,\n"
           "                           the camera's dead zone and a frame-time graph (F3)\n"
           "  --integer-scale          scale the window's picture by whole numbers only (F10)\n"
           "  --check-map FILE.tmx     check a Tiled map for problems and exit (0 = clean)\n"
           "  --help                   show this text\n"
           "\n"
           "See docs/command-line.md, docs/input-scripts.md and docs/trace.md.\n";
}
