#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

// Alpha blending of ARGB pixels over ARGB pixels, done on the CPU with exactly the bytes SDL's
// software renderer gives for the same draw (blend mode "blend", colour and alpha modulation,
// mirrored or not). SDL uses two different sums:
//   - without modulation (tint white, alpha 255), per channel
//       out = (s * a >> 8) + (d * (255 - a) >> 8), the source's alpha channel counting as 255,
//     with a = 0 leaving the pixel and a = 255 copying it;
//   - with modulation, per channel, dividing by 255 and rounding down:
//       s = s * tint / 255, a = a * alpha / 255, then when a < 255 s = s * a / 255,
//       out = s + (255 - a) * d / 255, and the alpha channel a + (255 - a) * dA / 255.
// Which sum SDL takes depends on how it was built and on the processor, so before the first use
// the result is held against SDL's own software renderer drawing a probe picture
// (blendMatchesSdl); where it differs, the caller leaves the draw to SDL.
struct BlendDraw {
    const uint32_t* src = nullptr;  // the source's first row, first pixel of the rectangle
    ptrdiff_t srcStride = 0;        // pixels from one source row to the next
    uint32_t* dst = nullptr;        // the first destination pixel
    ptrdiff_t dstStride = 0;
    int w = 0, h = 0;
    uint32_t tint = 0xFFFFFF;  // RGB
    uint32_t alpha = 255;
    // Mirrored: destination column x takes source column w - 1 - x (row likewise).
    bool flipX = false, flipY = false;
};

// Blends the draw; its source rectangle is `w` x `h` pixels and is read mirrored as asked.
void blendPixels(const BlendDraw& draw);

// Copies n pixels (a row of a straight copy): a long row with plain vector moves where the
// processor has AVX2, anything else with memcpy. For the game's long rows (the backdrop's, 2 KB
// and more) memcpy takes a string move that costs about a quarter more time than the vector loop.
constexpr int LONG_PIXEL_ROW = 512;
void copyLongPixelRow(uint32_t* dst, const uint32_t* src, int n);
// A short row (a sprite's or a tile's, up to 16 pixels) takes two fixed-size moves that may
// overlap, made in place: a call to memcpy costs more than the copy itself at these sizes.
constexpr int SHORT_PIXEL_ROW = 16;
inline void copyShortPixelRow(uint32_t* dst, const uint32_t* src, int n) {
    struct Four {  // 16 bytes: one vector move where there are vectors
        uint32_t p[4];
    };
    const auto load = [](const uint32_t* at) {
        Four f;
        std::memcpy(&f, at, sizeof f);
        return f;
    };
    const auto store = [](uint32_t* at, const Four& f) { std::memcpy(at, &f, sizeof f); };
    if (n >= 8) {
        const Four a = load(src), b = load(src + 4), c = load(src + n - 8), d = load(src + n - 4);
        store(dst, a);
        store(dst + 4, b);
        store(dst + n - 8, c);
        store(dst + n - 4, d);
    } else if (n >= 4) {
        const Four a = load(src), b = load(src + n - 4);
        store(dst, a);
        store(dst + n - 4, b);
    } else if (n >= 2) {
        uint64_t a, b;
        std::memcpy(&a, src, sizeof a);
        std::memcpy(&b, src + n - 2, sizeof b);
        std::memcpy(dst, &a, sizeof a);
        std::memcpy(dst + n - 2, &b, sizeof b);
    } else if (n == 1) {
        dst[0] = src[0];
    }
}
inline void copyPixelRow(uint32_t* dst, const uint32_t* src, int n) {
    if (n <= SHORT_PIXEL_ROW) {
        copyShortPixelRow(dst, src, n);
    } else if (n >= LONG_PIXEL_ROW) {
        copyLongPixelRow(dst, src, n);
    } else {
        std::memcpy(dst, src, static_cast<size_t>(n) * 4);
    }
}

// What our blend is known to match SDL's software renderer for on this machine.
struct BlendSupport {
    bool plain = false;     // tint white and alpha 255, unmirrored
    bool modulate = false;  // any tint or alpha, unmirrored
    bool flipped = false;   // mirrored draws, with or without modulation
};
// Checked once per process (the first call draws a probe through SDL's software renderer and
// through blendPixels and compares every byte).
const BlendSupport& blendMatchesSdl();

}  // namespace platform
