#pragma once
#include <string>
#include <string_view>

// The check run before the first state: registers the asset manifest and makes sure every file
// the game loads is there and readable, so a broken install fails at once with the file named
// instead of in the middle of a level.
class StartupCheck {
  public:
    // Registers the manifest and checks every loaded file of the catalogue. Throws
    // flixel::AssetError naming the first file that is missing, empty or does not decode.
    static void run();
    // Checks one file by its kind (taken from the extension). Throws flixel::AssetError.
    static void checkFile(const std::string& path);
    // Files that are shipped and listed but never loaded.
    static bool isCatalogueOnly(std::string_view path);
    // Checks a file's bytes by the kind its path names: images must decode, sounds must hold
    // MP3 audio frames, maps must be XML with a <map> root. Throws flixel::AssetError.
    static void checkData(const std::string& path, std::string_view data);
};
