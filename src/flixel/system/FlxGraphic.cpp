#include "flixel/system/FlxGraphic.h"

#include <utility>

#include "flixel/FlxG.h"
#include "platform/Renderer.h"

namespace flixel {

FlxGraphic::FlxGraphic(std::string key, BitmapData bitmap)
    : key_(std::move(key)), bitmap_(std::move(bitmap)) {}

FlxGraphic::~FlxGraphic() {
    // A texture whose renderer is no longer the current one may belong to a renderer that has
    // already been destroyed (and its textures with it): dropping the handle is the only safe move.
    if (texture_ && owner_ != FlxG::renderer) {
        (void)texture_.release();
    }
}

BitmapData& FlxGraphic::mutableBitmap() {
    dirty_ = true;
    ++revision_;
    return bitmap_;
}

platform::Texture* FlxGraphic::texture() {
    platform::Renderer* renderer = FlxG::renderer;
    if (renderer == nullptr || bitmap_.empty()) {
        return nullptr;
    }
    if (texture_ && owner_ != renderer) {
        (void)texture_.release();  // see the destructor
    }
    if (texture_ &&
        (texture_->width() != bitmap_.width() || texture_->height() != bitmap_.height())) {
        texture_.reset();
    }
    if (!texture_) {
        texture_ = renderer->createTexture(bitmap_);
        owner_ = renderer;
        dirty_ = false;
    } else if (dirty_) {
        renderer->updateTexture(*texture_, bitmap_);
        dirty_ = false;
    }
    return texture_.get();
}

void FlxGraphic::releaseTexture() {
    texture_.reset();
    owner_ = nullptr;
    dirty_ = true;
}

}  // namespace flixel
