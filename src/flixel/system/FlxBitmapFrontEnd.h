#pragma once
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
    std::map<std::string, std::unique_ptr<FlxGraphic>> cache_;
    int uniqueCounter_ = 0;
};

}  // namespace flixel
