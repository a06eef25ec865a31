#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Image.h"

namespace platform {
class Renderer;
class Texture;
}  // namespace platform

namespace flixel {

using BitmapData = platform::Image;

// A decoded image shared by every sprite that shows it, owned by the bitmap cache (FlxG::bitmap).
class FlxGraphic {
  public:
    explicit FlxGraphic(std::string key, BitmapData bitmap);
    ~FlxGraphic();
    FlxGraphic(const FlxGraphic&) = delete;
    FlxGraphic& operator=(const FlxGraphic&) = delete;

    const std::string& key() const { return key_; }
    int width() const { return bitmap_.width(); }
    int height() const { return bitmap_.height(); }
    const BitmapData& bitmap() const { return bitmap_; }
    // Changes the pixels (the texture is refreshed before the next draw).
    BitmapData& mutableBitmap();
    // Goes up with every mutableBitmap(), so that what is worked out from the pixels can tell
    // when to work it out again.
    uint64_t revision() const { return revision_; }
    // The GPU copy, created on first use by the current renderer. Null when there is no renderer.
    platform::Texture* texture();

    bool persist = false;  // stays in the cache across state switches
    // Destroys the uploaded texture. Call it (through FlxG::bitmap.releaseTextures()) while the
    // renderer that made it is still alive, before that renderer is destroyed.
    void releaseTexture();

  private:
    std::string key_;
    BitmapData bitmap_;
    std::unique_ptr<platform::Texture> texture_;
    platform::Renderer* owner_ = nullptr;  // the renderer texture_ belongs to
    bool dirty_ = true;
    uint64_t revision_ = 0;
};

}  // namespace flixel
