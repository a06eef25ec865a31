/*
 * Caches graphics by string key and owns them, handing out raw pointers that hold only until the
 * entry is removed or cleared. A file request tries the cache first, then the hook that waits for
 * a picture still being decoded, then a kept picture whose file stamp still matches, and last a
 * decode from disk. The kept pictures sit in one static map shared by the whole process, while
 * each cache belongs to its own instance.
 */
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

// Without a key a fresh one is made even when unique is false. When an existing entry is returned,
// the bitmap passed in is dropped.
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
        // The counter is shared by all bases, so "a" and then "b" give "a#1" and "b#2". The loop
        // steps over a name that a caller has already cached by hand.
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
    // This must run before the lookup below, because the hook may be what fills the kept map. If
    // it throws, nothing has been cached.
    if (awaitDecoded) {
        awaitDecoded(path);
    }
    std::string error;
    std::optional<BitmapData> image;
    if (auto kept = decoded().find(path); kept != decoded().end()) {
        // A file that can't be looked at yields no stamp, which never equals a kept one, so the
        // load below runs and reports the reason.
        if (stampOf(path) == kept->second.stamp) {
            // Copied, not moved, so the path can be served again after its graphic is cleared.
            image = kept->second.image;
        } else {
            decoded().erase(kept);  // the file changed since: read it afresh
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
        // A 10 by 20 box in 0xFF00FF00 gets "rect:10x20:FF00FF00"; with unique set, add() then
        // appends "#" and the counter.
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
            // erase() returns the following entry, which keeps the walk valid.
            it = cache_.erase(it);
        }
    }
}

void FlxBitmapFrontEnd::clearAll() {
    cache_.clear();
    decoded().clear();
}

std::map<std::string, FlxBitmapFrontEnd::Decoded>& FlxBitmapFrontEnd::decoded() {
    static std::map<std::string, Decoded> kept;
    return kept;
}

std::optional<FlxBitmapFrontEnd::FileStamp> FlxBitmapFrontEnd::stampOf(const std::string& path) {
    std::error_code error;
    FileStamp stamp;
    stamp.file = FlxAssets::resolve(path);
    stamp.size = std::filesystem::file_size(stamp.file, error);
    if (error) {
        return std::nullopt;
    }
    const auto time = std::filesystem::last_write_time(stamp.file, error);
    if (error) {
        return std::nullopt;
    }
    stamp.modified = static_cast<long long>(time.time_since_epoch().count());
    return stamp;
}

void FlxBitmapFrontEnd::keepDecoded(const std::string& path, BitmapData image) {
    std::optional<FileStamp> stamp = stampOf(path);
    // Nothing is kept for an empty picture or an unreadable stamp; fromFile() then decodes the
    // file itself and throws if that fails.
    if (image.empty() || !stamp) {
        return;
    }
    decoded()[path] = Decoded{std::move(image), std::move(*stamp)};
}

void FlxBitmapFrontEnd::releaseTextures() {
    for (auto& entry : cache_) {
        entry.second->releaseTexture();
    }
}

}  // namespace flixel
