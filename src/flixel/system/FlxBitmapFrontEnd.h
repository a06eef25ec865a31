#pragma once
#include <cstdint>
#include <map>
#include <memory>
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
    // image once), so that fromFile(path) takes a copy of it instead of decoding the file again,
    // for as long as the file's size and time stamp stay what they are now. Kept until
    // clearAll().
    void keepDecoded(const std::string& path, BitmapData image);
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
        std::string file;
        uintmax_t size = 0;
        long long modified = 0;
    };
    // Where `path` is found now, and that file's size and time stamp; false when it cannot be
    // read.
    static bool stampOf(const std::string& path, std::string& file, uintmax_t& size,
                        long long& modified);

    std::map<std::string, std::unique_ptr<FlxGraphic>> cache_;
    std::map<std::string, Decoded> decoded_;
    int uniqueCounter_ = 0;
};

}  // namespace flixel
