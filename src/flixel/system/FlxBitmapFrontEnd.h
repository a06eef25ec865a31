#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "flixel/system/FlxGraphic.h"

namespace flixel {

// The bitmap cache: one decoded image per key (for files, the key is the path).
class FlxBitmapFrontEnd {
  public:
    // The cached graphic for a key, or null.
    FlxGraphic* get(const std::string& key) const;
    // Caches a bitmap under a key and returns its graphic. With unique false an existing entry
    // under the key is returned unchanged; with unique true a fresh key is derived.
    FlxGraphic* add(BitmapData bitmap, bool unique = false, const std::string& key = "");
    // Loads an image file through the asset library, once per path. Throws AssetError naming the
    // file when it is missing or cannot be decoded.
    FlxGraphic* fromFile(const std::string& path);
    // Keeps an image already decoded from the file at `path` (the start-up check decodes every
    // shipped image once), so that fromFile(path) takes a copy of it instead of decoding the file
    // again, for as long as the file's size and time stamp stay what they are now. The kept
    // pictures belong to the process, not to one run (the check runs before the game exists),
    // and stay until clearAll().
    static void keepDecoded(const std::string& path, BitmapData image);
    // Called by fromFile(path) before it looks for a kept picture, while pictures are still being
    // decoded elsewhere (the start-up check's threads): it keeps the picture once it is ready, or
    // throws the problem found. Set and cleared on the thread that calls fromFile.
    static inline std::function<void(const std::string& path)> awaitDecoded;
    // Where a file of the asset library is found now, its size and time stamp: what tells a
    // picture or map read earlier from the same file as it is now.
    struct FileStamp {
        std::string file;
        uintmax_t size = 0;
        long long modified = 0;
        bool operator==(const FileStamp&) const = default;
    };
    // Nothing when the file cannot be looked at.
    static std::optional<FileStamp> stampOf(const std::string& path);
    // A solid-colour graphic, cached by size and colour unless unique.
    FlxGraphic* create(int width, int height, uint32_t color, bool unique = false,
                       const std::string& key = "");
    bool checkCache(const std::string& key) const { return get(key) != nullptr; }
    void remove(const std::string& key);
    // Drops every graphic whose persist is false (run on each state switch).
    void clearNonPersistent();
    // Drops everything, persistent entries included.
    void clearAll();
    // Forgets every uploaded texture (the renderer changes).
    void releaseTextures();
    size_t size() const { return cache_.size(); }

  private:
    // A kept image and the file it came from, as it was then.
    struct Decoded {
        BitmapData image;
        FileStamp stamp;
    };
    static std::map<std::string, Decoded>& decoded();

    std::map<std::string, std::unique_ptr<FlxGraphic>> cache_;
    int uniqueCounter_ = 0;
};

}  // namespace flixel
