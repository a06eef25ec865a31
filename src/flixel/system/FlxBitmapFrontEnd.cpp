#include "flixel/system/FlxBitmapFrontEnd.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "flixel/system/FlxAssets.h"

namespace flixel {

FlxGraphic* FlxBitmapFrontEnd::get(const std::string& key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : it->second.get();
}

FlxGraphic* FlxBitmapFrontEnd::add(BitmapData bitmap, bool unique, const std::string& key) {
    std::string k = key.empty() ? std::string("bitmap") : key;
    if (!unique && !key.empty()) {
        if (FlxGraphic* existing = get(k)) {
            return existing;
        }
    }
    if (unique || key.empty()) {
        // A fresh key: the base plus a counter that is never reused in this run.
        std::string base = k;
        do {
            k = base + "#" + std::to_string(++uniqueCounter_);
        } while (get(k) != nullptr);
    }
    auto graphic = std::make_unique<FlxGraphic>(k, std::move(bitmap));
    FlxGraphic* out = graphic.get();
    cache_[k] = std::move(graphic);
    return out;
}

FlxGraphic* FlxBitmapFrontEnd::fromFile(const std::string& path) {
    if (FlxGraphic* cached = get(path)) {
        return cached;
    }
    std::string error;
    std::optional<BitmapData> image;
    if (auto kept = decoded_.find(path); kept != decoded_.end()) {
        std::string file;
        uintmax_t size = 0;
        long long modified = 0;
        if (stampOf(path, file, size, modified) && file == kept->second.file &&
            size == kept->second.size && modified == kept->second.modified) {
            image = kept->second.image;
        } else {
            decoded_.erase(kept);  // the file changed since: read it afresh
        }
    }
    if (!image) {
        image = BitmapData::load(FlxAssets::resolve(path), &error);
    }
    if (!image) {
        throw AssetError(path, error.empty() ? "cannot be decoded" : error);
    }
    if (image->empty()) {
        throw AssetError(path, "image has no pixels");
    }
    auto graphic = std::make_unique<FlxGraphic>(path, std::move(*image));
    FlxGraphic* out = graphic.get();
    cache_[path] = std::move(graphic);
    return out;
}

FlxGraphic* FlxBitmapFrontEnd::create(int width, int height, uint32_t color, bool unique,
                                      const std::string& key) {
    std::string k = key;
    if (k.empty()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "rect:%dx%d:%08X", width, height, color);
        k = buf;
    }
    if (!unique) {
        if (FlxGraphic* existing = get(k)) {
            return existing;
        }
        auto graphic = std::make_unique<FlxGraphic>(k, BitmapData(width, height, true, color));
        FlxGraphic* out = graphic.get();
        cache_[k] = std::move(graphic);
        return out;
    }
    return add(BitmapData(width, height, true, color), true, k);
}

void FlxBitmapFrontEnd::remove(const std::string& key) {
    cache_.erase(key);
}

void FlxBitmapFrontEnd::clearNonPersistent() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second->persist) {
            ++it;
        } else {
            it = cache_.erase(it);
        }
    }
}

void FlxBitmapFrontEnd::clearAll() {
    cache_.clear();
    decoded_.clear();
}

bool FlxBitmapFrontEnd::stampOf(const std::string& path, std::string& file, uintmax_t& size,
                                long long& modified) {
    std::error_code error;
    file = FlxAssets::resolve(path);
    size = std::filesystem::file_size(file, error);
    if (error) {
        return false;
    }
    const auto time = std::filesystem::last_write_time(file, error);
    if (error) {
        return false;
    }
    modified = static_cast<long long>(time.time_since_epoch().count());
    return true;
}

void FlxBitmapFrontEnd::keepDecoded(const std::string& path, BitmapData image) {
    Decoded kept;
    if (image.empty() || !stampOf(path, kept.file, kept.size, kept.modified)) {
        return;
    }
    kept.image = std::move(image);
    decoded_[path] = std::move(kept);
}

void FlxBitmapFrontEnd::releaseTextures() {
    for (auto& entry : cache_) {
        entry.second->releaseTexture();
    }
}

}  // namespace flixel
