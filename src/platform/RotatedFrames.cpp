/*
 * Answers a turned or mirrored draw from a texture made earlier, or tells the caller to leave it
 * to SDL. A draw is reduced to a key and looked up in a hash table; on a miss a small ring of
 * recent keys decides whether this is its second sight, and only then is the picture rendered,
 * measured and stored. Slots, bucket heads, the free chain, the count and the byte total change
 * together, in insert and erase alone once set up. Keys hold a picture's serial number, not its
 * pixels, so forget must be called when the pixels change.
 */
#include "platform/RotatedFrames.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace platform {

namespace {

// A first sight counts until this many newer keys have been noted; a draw that returns later than
// that starts over.
constexpr size_t SEEN = 64;

}  // namespace

// Folds in the fields one after another, so swapped values (srcX 1, srcY 2 against 2, 1) normally
// hash apart. Equal keys must hash equally, so a field added to Key belongs here only if equality
// compares it too.
size_t RotatedFrames::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<uint64_t>{}(k.serial);
    auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(std::hash<int>{}(k.srcX));
    mix(std::hash<int>{}(k.srcY));
    mix(std::hash<int>{}(k.srcW));
    mix(std::hash<int>{}(k.srcH));
    mix(std::hash<int>{}(k.w));
    mix(std::hash<int>{}(k.h));
    mix(std::hash<double>{}(k.angle));
    mix(std::hash<float>{}(k.centerX));
    mix(std::hash<float>{}(k.centerY));
    mix(std::hash<int>{}(k.flip));
    return h;
}

RotatedFrames::RotatedFrames(SDL_Renderer* renderer) : renderer_(renderer) {
    // Everything is made now: keeping and dropping a draw allocates nothing of ours.
    seen_.reserve(SEEN);
    slots_.resize(MAX_FRAMES);
    buckets_.assign(BUCKETS, -1);
    for (size_t i = 0; i < MAX_FRAMES; ++i) {
        // `next` serves two chains: free slots here (0, 1, 2 and so on, ending in -1), and a
        // bucket's slots once in use.
        slots_[i].next = i + 1 < MAX_FRAMES ? static_cast<int>(i + 1) : -1;
    }
    free_ = 0;
    // No kept picture is wider than MAX_SIDE, so the resize in make stays within these 9216
    // pixels.
    pixels_.reserve(static_cast<size_t>(MAX_SIDE) * MAX_SIDE);
}

// Must run while the renderer still lives, because SDL_DestroyRenderer frees the renderer's
// textures itself.
RotatedFrames::~RotatedFrames() {
    for (Slot& slot : slots_) {
        if (slot.inUse && slot.frame.texture != nullptr) {
            SDL_DestroyTexture(slot.frame.texture);
        }
    }
}

// Refused draws occupy slots as well, so this can be lower than count_.
size_t RotatedFrames::size() const {
    return static_cast<size_t>(std::count_if(
        slots_.begin(), slots_.end(), [](const Slot& s) { return s.inUse && !s.frame.refused; }));
}

int RotatedFrames::find(const Key& key) const {
    for (int i = buckets_[KeyHash{}(key) % BUCKETS]; i >= 0;
         i = slots_[static_cast<size_t>(i)].next) {
        if (slots_[static_cast<size_t>(i)].key == key) {
            return i;
        }
    }
    return -1;
}

// Needs a free slot, which is why draw calls evict first. The new entry becomes the head of its
// bucket.
int RotatedFrames::insert(const Key& key, const Frame& frame) {
    const int i = free_;
    Slot& slot = slots_[static_cast<size_t>(i)];
    free_ = slot.next;
    int& head = buckets_[KeyHash{}(key) % BUCKETS];
    slot.key = key;
    slot.frame = frame;
    slot.inUse = true;
    slot.next = head;
    head = i;
    ++count_;
    // erase subtracts the same product, so `side` must not change while the entry is kept. A
    // refused entry has side 0 and adds nothing.
    bytes_ += static_cast<size_t>(frame.side) * frame.side * 4;
    return i;
}

// The slot must be in use: the walk ends only on finding it in its bucket. Following the links
// themselves, not the slots, lets the head and later entries be unlinked alike.
void RotatedFrames::erase(int i) {
    Slot& slot = slots_[static_cast<size_t>(i)];
    int* link = &buckets_[KeyHash{}(slot.key) % BUCKETS];
    while (*link != i) {
        link = &slots_[static_cast<size_t>(*link)].next;
    }
    *link = slot.next;
    if (slot.frame.texture != nullptr) {
        SDL_DestroyTexture(slot.frame.texture);
    }
    bytes_ -= static_cast<size_t>(slot.frame.side) * slot.frame.side * 4;
    // Comes last because the key was needed to find the bucket, and the frame for its texture and
    // size.
    slot = Slot{};
    slot.next = free_;
    free_ = i;
    --count_;
}

void RotatedFrames::forget(uint64_t serial) {
    for (size_t i = 0; i < slots_.size() && count_ > 0; ++i) {
        if (slots_[i].inUse && slots_[i].key.serial == serial) {
            erase(static_cast<int>(i));
        }
    }
    for (Key& k : seen_) {
        if (k.serial == serial) {
            // Blanked in place, so the ring keeps its order. A blank key has w 0, which draw turns
            // away before searching, so it matches nothing.
            k = Key{};
        }
    }
}

// Leaves at least one slot free. It runs before the new picture is added, so the bytes can pass
// MAX_BYTES by one picture until the next call. At the largest size, 96 x 96 x 4 = 36864 bytes,
// the byte bound bites first, after 227 pictures.
void RotatedFrames::evict() {
    while (count_ > 0 && (count_ >= MAX_FRAMES || bytes_ > MAX_BYTES)) {
        int oldest = -1;
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].inUse &&
                (oldest < 0 ||
                 slots_[i].frame.used < slots_[static_cast<size_t>(oldest)].frame.used)) {
                oldest = static_cast<int>(i);
            }
        }
        erase(oldest);
    }
}

// On false no texture is left behind, but `out` may be partly filled and the caller must reset it.
bool RotatedFrames::make(SDL_Texture* tex, const Key& key, const SDL_Rect* srcRect,
                         const SDL_FPoint* centerPt, Frame& out) {
    SDL_Renderer* r = renderer_;
    const SDL_Rect& src = *srcRect;
    const SDL_FPoint& center = *centerPt;
    // Every corner of the destination lies within `reach` of the centre, and so does all of the
    // turned picture, give or take SDL's rounding outward: a square twice that wide around the
    // centre, with a margin, holds it whole.
    double reach = 0;
    for (const double cx : {0.0, static_cast<double>(key.w)}) {
        for (const double cy : {0.0, static_cast<double>(key.h)}) {
            reach = std::max(reach, std::hypot(cx - center.x, cy - center.y));
        }
    }
    // A 40 x 30 draw turned about (20, 15) has reach 25, so half is 27, side 56 and the origin (7,
    // 12), which puts the centre at (27, 27). A reach above 45 gives a side over 96 and is
    // refused.
    const int half = static_cast<int>(std::ceil(reach)) + 2;
    const int side = 2 * half + 2;
    if (!std::isfinite(reach) || side > MAX_SIDE) {
        return false;
    }
    out.side = side;
    out.originX = half - static_cast<int>(std::floor(center.x));
    out.originY = half - static_cast<int>(std::floor(center.y));
    SDL_Texture* target =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, side, side);
    if (target == nullptr) {
        return false;
    }
    // This runs in the middle of the caller's drawing, so the renderer's and the source texture's
    // state is saved here and put back below, whether or not a step fails.
    SDL_Texture* before = SDL_GetRenderTarget(r);
    Uint8 cr = 0, cg = 0, cb = 0, ca = 0;
    SDL_BlendMode drawMode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawColor(r, &cr, &cg, &cb, &ca);
    SDL_GetRenderDrawBlendMode(r, &drawMode);
    Uint8 mr = 255, mg = 255, mb = 255, ma = 255;
    SDL_BlendMode texMode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureColorMod(tex, &mr, &mg, &mb);
    SDL_GetTextureAlphaMod(tex, &ma);
    SDL_GetTextureBlendMode(tex, &texMode);
    bool ok = SDL_SetRenderTarget(r, target) == 0;
    if (ok) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        // A new target's contents are undefined; pixels the picture doesn't touch must read as
        // alpha 0.
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
        SDL_RenderClear(r);
        // Unblended and untinted: the turned picture's own bytes land in the target.
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        const SDL_FRect at{static_cast<float>(out.originX), static_cast<float>(out.originY),
                           static_cast<float>(key.w), static_cast<float>(key.h)};
        ok = SDL_RenderCopyExF(r, tex, &src, &at, key.angle, &center,
                               static_cast<SDL_RendererFlip>(key.flip)) == 0;
        // Read while the target is still bound, since SDL reads from the current one.
        pixels_.resize(static_cast<size_t>(side) * side);
        ok = ok && SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels_.data(),
                                        side * 4) == 0;
        SDL_SetTextureBlendMode(tex, texMode);
        SDL_SetTextureColorMod(tex, mr, mg, mb);
        SDL_SetTextureAlphaMod(tex, ma);
    }
    SDL_SetRenderTarget(r, before);
    SDL_SetRenderDrawColor(r, cr, cg, cb, ca);
    SDL_SetRenderDrawBlendMode(r, drawMode);
    // Starts as an empty box; x1 and y1 lie one past the last showing pixel.
    int x0 = side, y0 = side, x1 = 0, y1 = 0;
    for (int y = 0; ok && y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if ((pixels_[static_cast<size_t>(y) * side + x] >> 24) == 0) {
                continue;
            }
            if (x == 0 || y == 0 || x == side - 1 || y == side - 1) {
                ok = false;  // the picture may have been cut at the target's edge
                break;
            }
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x + 1);
            y1 = std::max(y1, y + 1);
        }
    }
    if (!ok) {
        SDL_DestroyTexture(target);
        return false;
    }
    if (x1 <= x0 || y1 <= y0) {
        SDL_DestroyTexture(target);  // nothing shows: nothing to blend
        out.texture = nullptr;
        out.boxW = out.boxH = 0;
        return true;
    }
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(target, SDL_ScaleModeNearest);
    out.texture = target;
    out.boxX = x0;
    out.boxY = y0;
    out.boxW = x1 - x0;
    out.boxH = y1 - y0;
    return true;
}

bool RotatedFrames::draw(SDL_Texture* texture, uint64_t serial, const SDL_Rect* srcRect,
                         const SDL_FRect* dstRect, double angle, const SDL_FPoint* centerPt,
                         int flip, uint32_t tint, uint8_t alpha) {
    const SDL_Rect& src = *srcRect;
    const SDL_FRect& dst = *dstRect;
    const SDL_FPoint& center = *centerPt;
    // A NaN in the key would make it unequal to itself and never found again; the position limit
    // keeps the casts to int in range.
    if (!(std::isfinite(dst.x) && std::isfinite(dst.y) && std::isfinite(angle) &&
          std::isfinite(center.x) && std::isfinite(center.y)) ||
        std::fabs(dst.x) > 1e6f || std::fabs(dst.y) > 1e6f || dst.w > MAX_SIDE ||
        dst.h > MAX_SIDE) {
        return false;
    }
    // SDL's software renderer places and sizes the draw in whole pixels, cutting the fractions
    // off.
    Key key;
    // Position, tint and alpha stay out of the key, so one picture serves them all.
    key.serial = serial;
    key.srcX = src.x;
    key.srcY = src.y;
    key.srcW = src.w;
    key.srcH = src.h;
    key.w = static_cast<int>(dst.w);
    key.h = static_cast<int>(dst.h);
    key.angle = angle;
    key.centerX = center.x;
    key.centerY = center.y;
    key.flip = flip;
    // Tested after the cut: a width of 0.5 has become 0.
    if (key.w <= 0 || key.h <= 0 || src.w <= 0 || src.h <= 0) {
        return false;
    }
    int at = find(key);
    if (at < 0) {
        const auto was = std::find(seen_.begin(), seen_.end(), key);
        if (was == seen_.end()) {
            if (seen_.size() < SEEN) {
                seen_.push_back(key);
            } else {
                seen_[seenNext_] = key;
                seenNext_ = (seenNext_ + 1) % SEEN;
            }
            return false;  // seen once: SDL draws it
        }
        if (madeLeft_ <= 0) {
            // The key stays in the ring, so a later frame can still make it.
            return false;  // enough kept this frame: perhaps the next time
        }
        --madeLeft_;
        *was = Key{};
        evict();
        Frame frame;
        if (!make(texture, key, srcRect, centerPt, frame)) {
            // The refusal is stored too, so the costly attempt isn't repeated until the entry is
            // evicted or forgotten.
            frame = Frame{};
            frame.refused = true;
        }
        at = insert(key, frame);
    }
    Frame& f = slots_[static_cast<size_t>(at)].frame;
    // Refused and invisible entries are stamped as well, so those still in use aren't evicted
    // first.
    f.used = ++clock_;
    if (f.refused) {
        return false;
    }
    if (f.texture == nullptr) {
        return true;  // nothing of it shows
    }
    SDL_Texture* kept = f.texture;
    const uint32_t mod = (static_cast<uint32_t>(alpha) << 24) | (tint & 0xFFFFFFu);
    // The initial all-ones value matches a new SDL texture's white, opaque state, so an untinted
    // first draw sets nothing.
    if (mod != f.mod) {
        SDL_SetTextureColorMod(kept, static_cast<Uint8>(tint >> 16), static_cast<Uint8>(tint >> 8),
                               static_cast<Uint8>(tint));
        SDL_SetTextureAlphaMod(kept, alpha);
        f.mod = mod;
    }
    // With dst.x 100.7, originX 7 and boxX 9, the box lands at 100 - 7 + 9 = 102.
    const int x = static_cast<int>(dst.x) - f.originX + f.boxX;
    const int y = static_cast<int>(dst.y) - f.originY + f.boxY;
    const SDL_Rect from{f.boxX, f.boxY, f.boxW, f.boxH};
    const SDL_Rect to{x, y, f.boxW, f.boxH};
    SDL_RenderCopy(renderer_, kept, &from, &to);
    return true;
}

}  // namespace platform
