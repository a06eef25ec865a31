#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_FPoint;
struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

// Offscreen renderers: turned and mirrored draws kept as SDL's software renderer makes them.
//
// For such a draw SDL scales the source rectangle to the destination's whole size, turns (and
// mirrors) it into a new picture, and blends that picture into the game image at the
// destination's whole-pixel corner plus an offset of its own, with the draw's tint and alpha.
// The turned picture depends only on the source pixels, the source rectangle, the destination's
// whole size, the angle, the centre and the mirroring, so a draw seen again can blend the picture
// kept from an earlier one instead: SDL itself draws it once, unblended, into a kept target
// texture cleared to transparent, which then holds the turned picture's bytes as they are, and
// pixels that stay transparent change nothing when blended. A draw is kept on its second sight
// (a few a frame at most), within a bound on the count and the bytes kept; the least recently
// used goes first.
class RotatedFrames {
  public:
    static constexpr size_t MAX_FRAMES = 256;
    static constexpr size_t MAX_BYTES = 8u << 20;
    // At most this many draws are kept anew in one frame, so that no frame pays for many.
    static constexpr int MAX_MADE_PER_FRAME = 2;
    // Larger turned pictures (wider than this, around the centre) are drawn by SDL every time.
    static constexpr int MAX_SIDE = 96;

    explicit RotatedFrames(SDL_Renderer* renderer);
    ~RotatedFrames();
    RotatedFrames(const RotatedFrames&) = delete;
    RotatedFrames& operator=(const RotatedFrames&) = delete;

    // Draws a turned or mirrored quad of `texture` (a picture with serial number `serial`, its
    // tint and alpha already set on it) from what is kept, making the kept picture when the same
    // draw was seen lately. The arguments are those of SDL_RenderCopyExF (`flip` an
    // SDL_RendererFlip). False when the caller must draw it through SDL itself.
    bool draw(SDL_Texture* texture, uint64_t serial, const SDL_Rect* src, const SDL_FRect* dst,
              double angle, const SDL_FPoint* center, int flip, uint32_t tint, uint8_t alpha);
    // A new frame begins (the game image is cleared).
    void newFrame() { madeLeft_ = MAX_MADE_PER_FRAME; }
    // Drops everything kept of the picture with this serial number (it changed or is gone).
    void forget(uint64_t serial);

    // How many draws are kept (not counting those SDL draws every time).
    size_t size() const;
    size_t bytes() const { return bytes_; }

  private:
    struct Key {
        uint64_t serial = 0;
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
        int w = 0, h = 0;
        double angle = 0;
        float centerX = 0, centerY = 0;
        int flip = 0;
        bool operator==(const Key& other) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Frame {
        SDL_Texture* texture = nullptr;  // side x side; null: nothing shows
        int side = 0;
        // The box of pixels that show, inside the texture, and where the draw's whole-pixel
        // corner lies in the texture.
        int boxX = 0, boxY = 0, boxW = 0, boxH = 0;
        int originX = 0, originY = 0;
        uint32_t mod = 0xFFFFFFFFu;  // the tint (RGB) and alpha last set on the texture, ARGB
        uint64_t used = 0;
        bool refused = false;  // could not be kept as it is: SDL draws it every time
    };
    bool make(SDL_Texture* texture, const Key& key, const SDL_Rect* src, const SDL_FPoint* center,
              Frame& out);
    void evict();

    SDL_Renderer* renderer_ = nullptr;
    // The kept draws: a table of MAX_FRAMES slots made up front, chained in BUCKETS buckets by
    // their key's hash; free slots are chained from free_.
    struct Slot {
        Key key;
        Frame frame;
        int next = -1;
        bool inUse = false;
    };
    static constexpr size_t BUCKETS = 512;
    int find(const Key& key) const;
    int insert(const Key& key, const Frame& frame);
    void erase(int slot);
    std::vector<Slot> slots_;
    std::vector<int> buckets_;
    int free_ = -1;
    size_t count_ = 0;
    size_t bytes_ = 0;
    uint64_t clock_ = 0;
    // The draws seen lately that are not kept yet (a ring).
    std::vector<Key> seen_;
    size_t seenNext_ = 0;
    int madeLeft_ = MAX_MADE_PER_FRAME;
    std::vector<uint32_t> pixels_;  // scratch for reading a made picture back
};

}  // namespace platform
