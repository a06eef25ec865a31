/*
 * Turns the game's own asset paths into file-system paths below one data folder, and loads the
 * manifest that lists the assets. The folder is looked for on first need and then kept, unless
 * setRoot() has named one. registerManifest() resolves the manifest's path, reads the text and
 * parses it with a strict one-pass reader; the list is replaced only once the whole text has been
 * accepted.
 */
#include "flixel/system/FlxAssets.h"

#include <cctype>
#include <filesystem>

#include "platform/AppInfo.h"
#include "platform/FileRead.h"
#include "platform/Paths.h"

namespace flixel {
namespace FlxAssets {

namespace {

// Kept inside a function so that it exists whenever it is first asked for, even while other
// globals are being set up. An empty string means the folder is still to be found.
std::string& rootFolder() {
    static std::string folder;
    return folder;
}

std::vector<AssetEntry>& entries() {
    static std::vector<AssetEntry> list;
    return list;
}

// A strict reader for the one JSON shape the build writes:
// {"name": "...", "rootPath": "...", "assets": [{"path": "...", "kind": "...", "size": N}, ...]}
// Anything else is rejected with the line it was found on.
class ManifestReader {
  public:
    // Keeps a reference, not a copy: the text must outlive the reader.
    explicit ManifestReader(const std::string& text) : s_(text) {}

    // Accepts the three keys in any order, but all must be there. The reading methods start at
    // pos_ and leave it just past what they took; fail() throws from any depth and ends up in the
    // catch below. out may then hold some entries, so parseManifest() discards its list on
    // failure.
    bool read(std::vector<AssetEntry>& out, std::string* why) {
        try {
            skipSpace();
            expect('{');
            bool haveName = false, haveRoot = false, haveAssets = false;
            // An empty object skips the loop and is turned down below for its missing name. After
            // a comma a key must follow, so a trailing comma is an error.
            if (!tryChar('}')) {
                do {
                    const std::string key = readString();
                    expect(':');
                    if (key == "name") {
                        readString();
                        haveName = true;
                    } else if (key == "rootPath") {
                        readString();
                        haveRoot = true;
                    } else if (key == "assets") {
                        readAssets(out);
                        haveAssets = true;
                    } else {
                        fail("unexpected key \"" + key + "\"");
                    }
                } while (tryChar(','));
                expect('}');
            }
            if (!haveName || !haveRoot || !haveAssets) {
                fail(std::string("missing \"") +
                     (!haveName   ? "name"
                      : !haveRoot ? "rootPath"
                                  : "assets") +
                     "\"");
            }
            skipSpace();
            if (pos_ != s_.size()) {
                fail("unexpected text after the manifest");
            }
            return true;
        } catch (const std::runtime_error& e) {
            *why = e.what();
            return false;
        }
    }

  private:
    [[noreturn]] void fail(const std::string& what) const {
        int line = 1;
        for (size_t i = 0; i < pos_ && i < s_.size(); ++i) {
            line += s_[i] == '\n' ? 1 : 0;
        }
        throw std::runtime_error("line " + std::to_string(line) + ": " + what);
    }
    void skipSpace() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
            ++pos_;
        }
    }
    // Consumes c if it comes next after white space; otherwise only the white space is skipped, so
    // another character can be tried.
    bool tryChar(char c) {
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!tryChar(c)) {
            fail(pos_ >= s_.size() ? std::string("unexpected end of file, expected '") + c + "'"
                                   : std::string("expected '") + c + "'");
        }
    }
    std::string readString() {
        skipSpace();
        if (pos_ >= s_.size() || s_[pos_] != '"') {
            fail("expected a string");
        }
        ++pos_;
        std::string out;
        while (true) {
            if (pos_ >= s_.size()) {
                fail("unterminated string");
            }
            const char c = s_[pos_++];
            if (c == '"') {
                return out;
            }
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
            // there and be rejected as a control character. A raw newline is refused, so a string
            // stays on one line.
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("control character in a string");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) {
                fail("unterminated string");
            }
            const char esc = s_[pos_++];
            switch (esc) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                default:
                    // Asset paths are plain ASCII; \\u escapes never appear in a real manifest.
                    fail(std::string("unsupported escape '\\") + esc + "'");
            }
        }
    }
    long long readSize() {
        skipSpace();
        const size_t start = pos_;
        long long v = 0;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
            // Checked before the multiplication: v is at most 2^50 past this point, so v * 10 + 9
            // fits easily in a long long. A minus sign is no digit and ends in the error below;
            // for 12.5 this takes 12 and the caller fails at the point.
            if (v > (1LL << 50)) {
                fail("size too large");
            }
            v = v * 10 + (s_[pos_] - '0');
            ++pos_;
        }
        if (pos_ == start) {
            fail("expected a size (a whole number)");
        }
        return v;
    }
    void readAssets(std::vector<AssetEntry>& out) {
        expect('[');
        if (tryChar(']')) {
            return;
        }
        do {
            AssetEntry entry;
            bool havePath = false, haveKind = false, haveSize = false;
            expect('{');
            // At least one key is needed, so {} fails in readString(). The flags start afresh for
            // each asset, so one cannot borrow a key from the one before.
            do {
                const std::string key = readString();
                expect(':');
                if (key == "path") {
                    entry.path = readString();
                    havePath = true;
                } else if (key == "kind") {
                    entry.kind = readString();
                    haveKind = true;
                } else if (key == "size") {
                    entry.size = readSize();
                    haveSize = true;
                } else {
                    fail("unexpected key \"" + key + "\" in an asset");
                }
            } while (tryChar(','));
            expect('}');
            if (!havePath || !haveKind || !haveSize) {
                fail(std::string("asset without \"") +
                     (!havePath   ? "path"
                      : !haveKind ? "kind"
                                  : "size") +
                     "\"");
            }
            if (entry.path.empty()) {
                fail("asset with an empty path");
            }
            out.push_back(std::move(entry));
        } while (tryChar(','));
        expect(']');
    }

    const std::string& s_;
    size_t pos_ = 0;
};

// rfind with position 0 tests only the start of the path. The slash is part of the prefix, so
// assets2/a.png does not match.
bool isLibraryPath(const std::string& path) {
    return path.rfind("assets/", 0) == 0 || path.rfind("manifest/", 0) == 0 ||
           path == "gamecontrollerdb.txt";
}

}  // namespace

// Prefers a manifest beside the program, then the shared folder: /opt/game/bin leads to
// /opt/game/share/ plus the app name. exeDir should come without a trailing slash, or
// parent_path() would strip only the slash. The error_code overloads make a failed query count as
// no manifest instead of throwing.
std::string dataRootFor(const std::string& exeDir) {
    std::error_code ec;
    const std::filesystem::path beside(exeDir);
    if (std::filesystem::is_regular_file(beside / "manifest" / "default.json", ec)) {
        return exeDir;
    }
    const std::filesystem::path shared = beside.parent_path() / "share" / platform::appInfo().name;
    if (std::filesystem::is_regular_file(shared / "manifest" / "default.json", ec)) {
        return shared.string();
    }
    // Neither: an installed game (in a bin/ folder) names the data folder it was installed with.
    return beside.filename() == "bin" ? shared.string() : exeDir;
}

void setRoot(const std::string& folder) {
    rootFolder() = folder;
}

const std::string& root() {
    std::string& folder = rootFolder();
    if (folder.empty()) {
        // The data sits beside the executable, wherever it is started from.
        folder = dataRootFor(platform::executableDir());
    }
    return folder;
}

// With the root /opt/game, assets/a.png becomes /opt/game/assets/a.png. Absolute paths and other
// names pass unchanged, so callers may hand in either kind.
std::string resolve(const std::string& path) {
    if (path.empty() || path[0] == '/' || !isLibraryPath(path)) {
        return path;
    }
    return root() + "/" + path;
}

// Leaves the data folder out: assets/a.png becomes ./assets/a.png wherever the root is.
std::string playerPath(const std::string& path) {
    return path.empty() || path[0] == '/' || !isLibraryPath(path) ? path : "./" + path;
}

// A folder, a missing file and a failed query all give false.
bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(resolve(path), ec);
}

std::optional<std::string> readFile(const std::string& path, std::string* error) {
    return platform::readRegularFile(resolve(path), MAX_FILE_BYTES, "a data file", error);
}

bool registerManifest(std::string* error) {
    const std::string name = "manifest/default.json";
    const std::string file = resolve(name);
    std::string why;
    const auto text =
        platform::readRegularFile(file, MAX_MANIFEST_BYTES, "the asset manifest", &why);
    if (!text) {
        if (error != nullptr) {
            *error = file + ": " + why;
        }
        return false;
    }
    std::optional<std::vector<AssetEntry>> list = parseManifest(*text, &why);
    if (!list) {
        if (error != nullptr) {
            *error = file + ": " + why;
        }
        return false;
    }
    // Reached only after a full parse, so a failed call leaves the earlier list in place.
    entries() = std::move(*list);
    return true;
}

std::optional<std::vector<AssetEntry>> parseManifest(const std::string& text, std::string* why) {
    std::vector<AssetEntry> list;
    std::string reason;
    if (!ManifestReader(text).read(list, &reason)) {
        if (why != nullptr) {
            *why = reason;
        }
        return std::nullopt;
    }
    return list;
}

// Empty until registerManifest() succeeds. The reference shows the live list, so a pointer to an
// entry does not survive a later registration.
const std::vector<AssetEntry>& manifest() {
    return entries();
}

}  // namespace FlxAssets
}  // namespace flixel
