#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace flixel {

// An asset that cannot be used. what() is one line: "<path>: <reason>".
class AssetError : public std::runtime_error {
  public:
    AssetError(const std::string& path, const std::string& reason)
        : std::runtime_error(path + ": " + reason), path_(path), reason_(reason) {}
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string path_;
    std::string reason_;
};

// One entry of the asset manifest.
struct AssetEntry {
    std::string path;  // "assets/images/arrow.png"
    std::string kind;  // "image", "sound", "map", "text"
    long long size = 0;
};

// The asset library: where the data lives and what the manifest lists.
namespace FlxAssets {

// The folder that holds assets/ and manifest/ (by default dataRootFor(the executable's folder)).
void setRoot(const std::string& folder);
// Where the data of an executable in `exeDir` lives: `exeDir` itself when it holds
// manifest/default.json (the build tree), otherwise `exeDir`/../share/korvessa when that does (an
// installed game); when neither does, the one the start-up check should name as missing
// (../share/korvessa for an executable in a bin/ folder, `exeDir` otherwise).
std::string dataRootFor(const std::string& exeDir);
const std::string& root();
// Turns a game path ("assets/images/arrow.png", "manifest/default.json",
// "gamecontrollerdb.txt") into a file-system path under root(). Absolute paths and paths that do
// not begin like a game path are returned as they are.
std::string resolve(const std::string& path);
// A path the player gave (on the command line) in a form resolve() leaves alone: it names the
// same file relative to the current folder, even when it begins with "assets/" ("./" is put in
// front then). Files found from it (a map's tile sheet, beside the map) stay the player's too.
std::string playerPath(const std::string& path);
bool exists(const std::string& path);
// The largest data file read whole, and the largest manifest.
inline constexpr uint64_t MAX_FILE_BYTES = 64u << 20;
inline constexpr uint64_t MAX_MANIFEST_BYTES = 1u << 20;

// Reads a whole file of at most MAX_FILE_BYTES: only a regular file, opened without blocking.
// On failure returns nothing and sets *error to the reason ("file not found", "is a directory",
// "is not a regular file", "is a loop of links", "is larger than the 64 MB a data file may be").
std::optional<std::string> readFile(const std::string& path, std::string* error);

// Reads "manifest/default.json" under the root (a regular file of at most MAX_MANIFEST_BYTES)
// and registers it as the library "default". Returns false and sets *error ("<file>: <reason>")
// when it is missing, not a regular file, too large or malformed.
bool registerManifest(std::string* error);
const std::vector<AssetEntry>& manifest();
// Reads the text of a manifest; on failure returns nothing and sets *why ("line N: what").
std::optional<std::vector<AssetEntry>> parseManifest(const std::string& text, std::string* why);

}  // namespace FlxAssets
}  // namespace flixel
