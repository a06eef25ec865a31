#pragma once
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
// Turns a game path ("assets/images/arrow.png") into a file-system path. Absolute paths and paths
// given by the player (e.g. --map) are returned as they are.
std::string resolve(const std::string& path);
bool exists(const std::string& path);
// Reads a whole file; on failure returns nothing and sets *error.
std::optional<std::string> readFile(const std::string& path, std::string* error);

// Reads "manifest/default.json" under the root and registers it as the library "default".
// Returns false and sets *error ("<file>: <reason>") when it is missing or malformed.
bool registerManifest(std::string* error);
const std::vector<AssetEntry>& manifest();

}  // namespace FlxAssets
}  // namespace flixel
