/*
 * Blends rectangles of 32-bit ARGB pixels over a destination in software, with sums meant to equal
 * those of SDL's software renderer byte for byte. A draw is first reduced to a start pointer and
 * signed steps, so that mirroring needs no code of its own further down. Untinted, full-alpha
 * draws then go through the widest row loop the processor offers, and the others through lookup
 * tables. One row may pass through the eight-pixel, four-pixel and single-pixel code in turn, so
 * these must agree on each byte. A check made once draws test pictures both ways and reports which
 * kinds of draw agree.
 */
#include "platform/Blend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 is used where the processor has it, chosen when the program starts.
#if defined(__x86_64__) && defined(__GNUC__)
#define KORVESSA_BLEND_AVX2 1
#include <immintrin.h>
#else
#define KORVESSA_BLEND_AVX2 0
#endif

namespace platform {

namespace {

// Without modulation: per channel (s * a >> 8) + (d * (255 - a) >> 8), the source's alpha
// channel counting as 255. Red and blue are worked in one word, green and alpha in another: no
// product or sum spills into the next lane.
inline uint32_t plainOver(uint32_t s, uint32_t d) {
    // Both halves are cut down separately: white over white at alpha 128 gives (255 * 128 >> 8) +
    // (255 * 127 >> 8) = 127 + 126 = 253. A channel can reach 254 at most, so callers handle alpha
    // 255 and 0 themselves; the sums would turn an opaque 255 into 254 and darken what lies under
    // a clear pixel.
    const uint32_t a = s >> 24;
    const uint32_t na = 255 - a;
    const uint32_t rb =
        ((((s & 0xFF00FFu) * a) >> 8) & 0xFF00FFu) + ((((d & 0xFF00FFu) * na) >> 8) & 0xFF00FFu);
    // Green sits in the low lane and alpha in the high one. The 0xFF0000 puts 255 in place of the
    // source's alpha, so the result's alpha is built by the same sum as a colour that is full on.
    const uint32_t ga = (((((s >> 8) & 0xFFu) | 0xFF0000u) * a >> 8) & 0xFF00FFu) +
                        (((((d >> 8) & 0xFF00FFu) * na) >> 8) & 0xFF00FFu);
    return rb | (ga << 8);
}

#if defined(__SSE2__)
// Four pixels at a time, the same sums in 16-bit lanes; the pixels whose alpha is 0 keep the
// destination, those whose alpha is 255 take the source. Mirrored (step -1), each group of four
// is read from the other end and turned round.
inline int plainRowWide(const uint32_t* s, ptrdiff_t step, uint32_t* d, int w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i ones = _mm_set1_epi16(255);
    int x = 0;
    // Only whole groups of four are done, and the count done is returned: for w = 10 that is 8,
    // and the caller finishes the last two.
    for (; x + 4 <= w; x += 4, s += 4 * step) {
        __m128i p;
        if (step > 0) {
            p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        } else {
            // Mirrored, s is the group's rightmost pixel, so the load starts three pixels before
            // it. 0x1B picks lanes 3, 2, 1, 0, which puts the pixels in destination order.
            p = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s - 3)), 0x1B);
        }
        const __m128i a = _mm_srli_epi32(p, 24);
        const __m128i none = _mm_cmpeq_epi32(a, zero);
        const __m128i all = _mm_cmpeq_epi32(a, full);
        const int noneBits = _mm_movemask_epi8(none);
        // Four clear pixels leave the destination neither read nor written.
        if (noneBits == 0xFFFF) {
            continue;
        }
        auto* out = reinterpret_cast<__m128i*>(d + x);
        if (_mm_movemask_epi8(all) == 0xFFFF) {
            _mm_storeu_si128(out, p);
            continue;
        }
        const __m128i q = _mm_loadu_si128(out);
        // Each pixel has all its bits set in one of the masks, or in neither when it is
        // translucent. The two together fill the 16 bits only when no pixel of the group needs
        // arithmetic.
        if ((noneBits | _mm_movemask_epi8(all)) == 0xFFFF) {
            // Only clear and opaque pixels (as most of the game's art is): kept or taken.
            _mm_storeu_si128(out, _mm_or_si128(_mm_andnot_si128(all, q), _mm_and_si128(all, p)));
            continue;
        }
        const __m128i src = _mm_or_si128(p, top);  // the source's alpha channel counts as 255
        // Copies each pixel's alpha into both 16-bit halves of its lane; the unpacking then
        // doubles it again, giving four copies, one for each channel once the bytes are widened to
        // 16 bits. The low half of each register pair serves pixels 0 and 1, the high half pixels
        // 2 and 3.
        const __m128i aw = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        const __m128i aLo = _mm_unpacklo_epi32(aw, aw);
        const __m128i aHi = _mm_unpackhi_epi32(aw, aw);
        // The largest product, 255 * 255 = 65025, still fits an unsigned 16-bit lane, so the low
        // half of the multiplication is all of it, and the shift must be the logical one. Sums
        // stay at 254 or below, so the packing that follows never saturates.
        const __m128i lo = _mm_add_epi16(
            _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(src, zero), aLo), 8),
            _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), _mm_sub_epi16(ones, aLo)),
                           8));
        const __m128i hi = _mm_add_epi16(
            _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(src, zero), aHi), 8),
            _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), _mm_sub_epi16(ones, aHi)),
                           8));
        __m128i r = _mm_packus_epi16(lo, hi);
        // The sums are slightly off at both ends of the alpha range, so clear pixels get the
        // destination back and opaque ones the source. Without this a group holding one
        // translucent pixel would also change its neighbours.
        r = _mm_or_si128(_mm_andnot_si128(none, r), _mm_and_si128(none, q));
        r = _mm_or_si128(_mm_andnot_si128(all, r), _mm_and_si128(all, p));
        _mm_storeu_si128(out, r);
    }
    return x;
}
#endif

// Pixels x .. w of a row, four at a time while they last, then one by one.
inline void plainRowFrom(const uint32_t* s, ptrdiff_t step, uint32_t* d, int x, int w) {
    // The source pointer arrives at the row's first pixel and is moved to pixel x here, backwards
    // when mirrored. With x equal to w nothing below runs.
    s += x * step;
#if defined(__SSE2__)
    // Takes up what the eight-pixel loop left: a mirrored row of 23 pixels has 16 done there, 4
    // here and 3 singly.
    const int wide = plainRowWide(s, step, d + x, w - x);
    x += wide;
    s += wide * step;
#endif
    for (; x < w; ++x, s += step) {
        const uint32_t p = *s;
        const uint32_t a = p >> 24;
        if (a == 255) {
            d[x] = p;
        } else if (a != 0) {
            d[x] = plainOver(p, d[x]);
        }
    }
}

#if KORVESSA_BLEND_AVX2
// Eight pixels at a time where the processor has AVX2: the same steps, each 128-bit half of the
// registers working as the four-pixel version does.
__attribute__((target("avx2"))) inline __m256i plainOver8(__m256i p, __m256i q, __m256i a,
                                                          __m256i none, __m256i all) {
    // Unpacking and packing both work inside each 128-bit half, so lo holds pixels 0, 1, 4, 5 and
    // hi holds 2, 3, 6, 7, and packing them puts all eight back in order. A permutation across the
    // halves would break that.
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i ones = _mm256_set1_epi16(255);
    const __m256i src = _mm256_or_si256(p, top);
    const __m256i aw = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
    const __m256i aLo = _mm256_unpacklo_epi32(aw, aw);
    const __m256i aHi = _mm256_unpackhi_epi32(aw, aw);
    const __m256i lo = _mm256_add_epi16(
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(src, zero), aLo), 8),
        _mm256_srli_epi16(
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(q, zero), _mm256_sub_epi16(ones, aLo)), 8));
    const __m256i hi = _mm256_add_epi16(
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(src, zero), aHi), 8),
        _mm256_srli_epi16(
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(q, zero), _mm256_sub_epi16(ones, aHi)), 8));
    __m256i r = _mm256_packus_epi16(lo, hi);
    // The blend picks by the top bit of each byte, and the masks are all ones or all zeros over a
    // pixel. No pixel is in both masks, so the order of these two steps does not matter.
    r = _mm256_blendv_epi8(r, q, none);
    return _mm256_blendv_epi8(r, p, all);
}

// A whole row; unmirrored, the last one to seven pixels too, through masked loads and stores
// that touch only them. Returns how far it got.
__attribute__((target("avx2"))) inline int plainRowAvx2(const uint32_t* s, ptrdiff_t step,
                                                        uint32_t* d, int w) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    int x = 0;
    for (; x + 8 <= w; x += 8, s += 8 * step) {
        __m256i p;
        if (step > 0) {
            p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        } else {
            // Reversing eight pixels has to cross the two 128-bit halves, which this permutation
            // does and a plain 32-bit shuffle would not. The load starts seven pixels back,
            // because s is the group's rightmost pixel.
            p = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s - 7)), reverse);
        }
        const __m256i a = _mm256_srli_epi32(p, 24);
        const __m256i none = _mm256_cmpeq_epi32(a, zero);
        const __m256i all = _mm256_cmpeq_epi32(a, full);
        // The mask has one bit for each of 32 bytes, so all of them set reads as -1 in an int.
        if (_mm256_movemask_epi8(none) == -1) {
            continue;
        }
        auto* out = reinterpret_cast<__m256i*>(d + x);
        if (_mm256_movemask_epi8(all) == -1) {
            _mm256_storeu_si256(out, p);
            continue;
        }
        const __m256i q = _mm256_loadu_si256(out);
        if (_mm256_movemask_epi8(_mm256_or_si256(none, all)) == -1) {
            // Only clear and opaque pixels (as most of the game's art is): kept or taken.
            _mm256_storeu_si256(out, _mm256_blendv_epi8(q, p, all));
            continue;
        }
        _mm256_storeu_si256(out, plainOver8(p, q, a, none, all));
    }
    // A mirrored remainder is not taken here: x is returned as it stands and the caller's narrower
    // loops finish the row.
    if (x < w && step > 0) {
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        // Lane i is on when i < w - x. For w = 19 the loop above stops at 16, so lanes 0, 1 and 2
        // are on and the other five are neither loaded nor stored.
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(w - x), lanes);
        auto* out = reinterpret_cast<int*>(d + x);
        const __m256i p = _mm256_maskload_epi32(reinterpret_cast<const int*>(s), mask);
        const __m256i a = _mm256_srli_epi32(p, 24);
        // The lanes left out read as clear pixels: they would keep what is there, and are not
        // written anyway.
        const __m256i none = _mm256_cmpeq_epi32(a, zero);
        const __m256i all = _mm256_cmpeq_epi32(a, full);
        if (_mm256_movemask_epi8(none) != -1) {
            const __m256i q = _mm256_maskload_epi32(out, mask);
            _mm256_maskstore_epi32(out, mask, plainOver8(p, q, a, none, all));
        }
        x = w;
    }
    return x;
}

// Built with AVX2 instructions, so it may be called only after hasAvx2() has returned true;
// elsewhere it could stop the program with an illegal instruction.
__attribute__((target("avx2"))) void plainRowsAvx2(const uint32_t* s, ptrdiff_t rowStep,
                                                   ptrdiff_t step, uint32_t* d, ptrdiff_t dstStride,
                                                   int w, int h) {
    for (int y = 0; y < h; ++y, s += rowStep, d += dstStride) {
        // The inner call runs first, as its result is the argument that tells plainRowFrom where
        // to go on. An unmirrored row comes back as w, leaving nothing to do.
        plainRowFrom(s, step, d, plainRowAvx2(s, step, d, w), w);
    }
}

// The processor is asked on the first call and the answer kept. Initialising a local static is
// guarded by the language, so threads may make that first call together.
bool hasAvx2() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}
#endif

// The tint and alpha applied to one channel's or the alpha's 256 values, as SDL rounds them.
struct Modulation {
    std::array<uint8_t, 256> r, g, b, a;
    // Each product is cut down, not rounded: red 100 under a tint red of 200 becomes 100 * 200 /
    // 255 = 78. Alpha must be at most 255, or the narrowing to a byte would wrap.
    Modulation(uint32_t tint, uint32_t alpha) {
        for (uint32_t v = 0; v < 256; ++v) {
            r[v] = static_cast<uint8_t>(v * ((tint >> 16) & 0xFFu) / 255);
            g[v] = static_cast<uint8_t>(v * ((tint >> 8) & 0xFFu) / 255);
            b[v] = static_cast<uint8_t>(v * (tint & 0xFFu) / 255);
            a[v] = static_cast<uint8_t>(v * alpha / 255);
        }
    }
};

// Tints the pixel, scales its colour by the resulting alpha, then adds the destination scaled by
// the rest, cutting down at each division. Source alpha 128 drawn at alpha 200 gives sa = 100;
// white over a red of 90 is then 100 + 155 * 90 / 255 = 154. Dividing by 255 makes this differ
// from plainOver: white over opaque white stays 255 here, so the two are not interchangeable.
void modulatedRow(const Modulation& m, const uint32_t* s, ptrdiff_t step, uint32_t* d, int w) {
    for (int x = 0; x < w; ++x, s += step) {
        const uint32_t p = *s;
        const uint32_t sa = m.a[p >> 24];
        // Tested after the draw's alpha is applied, so a faint pixel can vanish too: 1 * 200 / 255
        // is 0.
        if (sa == 0) {
            continue;
        }
        uint32_t sr = m.r[(p >> 16) & 0xFFu];
        uint32_t sg = m.g[(p >> 8) & 0xFFu];
        uint32_t sb = m.b[p & 0xFFu];
        // Reached only when the pixel's alpha and the draw's are both 255, so the tinted colour
        // replaces the destination outright.
        if (sa == 255) {
            d[x] = 0xFF000000u | (sr << 16) | (sg << 8) | sb;
            continue;
        }
        sr = sr * sa / 255;
        sg = sg * sa / 255;
        sb = sb * sa / 255;
        const uint32_t q = d[x];
        const uint32_t na = 255 - sa;
        // The scaled source channel is at most sa and the destination's share at most 255 - sa, so
        // no sum passes 255 and spills into the next channel when they are packed.
        const uint32_t outA = sa + na * (q >> 24) / 255;
        const uint32_t outR = sr + na * ((q >> 16) & 0xFFu) / 255;
        const uint32_t outG = sg + na * ((q >> 8) & 0xFFu) / 255;
        const uint32_t outB = sb + na * (q & 0xFFu) / 255;
        d[x] = (outA << 24) | (outR << 16) | (outG << 8) | outB;
    }
}

#if KORVESSA_BLEND_AVX2
// Goes by 32 pixels, then 8, then singly: 45 pixels are 32 + 8 + 5. Neither pointer needs
// alignment.
__attribute__((target("avx2"))) void copyRowAvx2(uint32_t* dst, const uint32_t* src, int n) {
    int x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x + 8));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x + 16));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x + 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x + 8), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x + 16), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x + 24), d);
    }
    for (; x + 8 <= n; x += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x)));
    }
    for (; x < n; ++x) {
        dst[x] = src[x];
    }
}
#endif

}  // namespace

// n counts pixels, not bytes, and must not be negative. The rows must not overlap, as memcpy
// requires.
void copyLongPixelRow(uint32_t* dst, const uint32_t* src, int n) {
#if KORVESSA_BLEND_AVX2
    if (hasAvx2()) {
        copyRowAvx2(dst, src, n);
        return;
    }
#endif
    std::memcpy(dst, src, static_cast<size_t>(n) * 4);
}

void blendPixels(const BlendDraw& b) {
    // Returns before any pointer is worked out from an empty size. Nothing further down clips, so
    // the whole w by h area must lie inside both the source and the destination.
    if (b.w <= 0 || b.h <= 0 || b.alpha == 0) {
        return;
    }
    const ptrdiff_t step = b.flipX ? -1 : 1;
    const ptrdiff_t rowStep = b.flipY ? -b.srcStride : b.srcStride;
    // Mirroring moves the start to the opposite edge and makes the step negative, while the
    // destination is still filled left to right and top to bottom. With w = 4, h = 3 and a stride
    // of 10, flipping both ways starts at 2 * 10 + 3 = 23, reads 23 to 20, then goes on from 13.
    const uint32_t* srcRow =
        b.src + (b.flipY ? (b.h - 1) * b.srcStride : 0) + (b.flipX ? b.w - 1 : 0);
    uint32_t* dstRow = b.dst;
    // The tint's top byte is ignored. Both conditions are needed, since the plain path applies
    // neither tint nor draw alpha.
    const bool plain = (b.tint & 0xFFFFFFu) == 0xFFFFFFu && b.alpha >= 255;
    if (plain) {
#if KORVESSA_BLEND_AVX2
        if (hasAvx2()) {
            plainRowsAvx2(srcRow, rowStep, step, dstRow, b.dstStride, b.w, b.h);
            return;
        }
#endif
        for (int y = 0; y < b.h; ++y, srcRow += rowStep, dstRow += b.dstStride) {
            plainRowFrom(srcRow, step, dstRow, 0, b.w);
        }
        return;
    }
    // The tables are built once for the draw and shared by its rows; the clamp keeps their entries
    // within a byte.
    const Modulation m(b.tint, std::min<uint32_t>(b.alpha, 255));
    for (int y = 0; y < b.h; ++y, srcRow += rowStep, dstRow += b.dstStride) {
        modulatedRow(m, srcRow, step, dstRow, b.w);
    }
}

namespace {

// A small picture is enough to tell one sum from another: every source alpha appears 16 times,
// mixed within each row (so groups of pixels worked together mix alphas too), against source
// and destination values spread over the whole range.
constexpr int PROBE = 64;

uint32_t probeSource(int x, int y) {
    // Alpha runs on from row to row and wraps after four: row 5 starts at 320 & 0xFF = 64 and ends
    // at 127.
    const auto a = static_cast<uint32_t>((x + y * PROBE) & 0xFF);
    const auto v = static_cast<uint32_t>((x * 4 + y * 67) & 0xFF);
    return (a << 24) | (v << 16) | ((255 - v) << 8) |
           static_cast<uint32_t>((x * 37 + y * 11) & 0xFF);
}

// The background's alpha varies as well, so the comparison covers the resulting alpha and not just
// the colours.
uint32_t probeUnder(int x, int y) {
    return (static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) << 24) |
           (static_cast<uint32_t>((x * 13 + y) & 0xFF) << 16) |
           (static_cast<uint32_t>(y & 0xFF) << 8) | static_cast<uint32_t>(((x ^ y) * 5) & 0xFF);
}

struct ProbeCase {
    uint32_t tint;
    uint32_t alpha;
    bool flipX, flipY;
};

// Draws the probe picture over the probe background through SDL's software renderer and through
// blendPixels; true when every byte agrees.
bool probeMatches(SDL_Renderer* r, SDL_Surface* surface, SDL_Texture* texture,
                  const std::vector<uint32_t>& source, const ProbeCase& c) {
    // Both sides start from the same freshly written background, so one case leaves nothing behind
    // for the next.
    std::vector<uint32_t> ours(static_cast<size_t>(PROBE) * PROBE);
    for (int y = 0; y < PROBE; ++y) {
        // The surface's pitch is in bytes and may include padding, so rows are found by byte
        // offset, not by PROBE pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                static_cast<ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < PROBE; ++x) {
            row[x] = probeUnder(x, y);
            ours[static_cast<size_t>(y) * PROBE + static_cast<size_t>(x)] = row[x];
        }
    }
    SDL_SetTextureColorMod(texture, static_cast<Uint8>(c.tint >> 16),
                           static_cast<Uint8>(c.tint >> 8), static_cast<Uint8>(c.tint));
    SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(c.alpha));
    const SDL_Rect src{0, 0, PROBE, PROBE};
    const SDL_FRect dst{0, 0, PROBE, PROBE};
    int flip = SDL_FLIP_NONE;
    flip |= c.flipX ? SDL_FLIP_HORIZONTAL : 0;
    flip |= c.flipY ? SDL_FLIP_VERTICAL : 0;
    // SDL draws mirrored copies through a separate call with its own path, so the unmirrored cases
    // use the plain one and each path is compared on its own.
    if (flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(r, texture, &src, &dst);
    } else {
        SDL_RenderCopyExF(r, texture, &src, &dst, 0.0, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    }
    // The renderer queues its draws; without the flush the surface could still hold only the
    // background when it is compared.
    SDL_RenderFlush(r);
    BlendDraw b;
    b.src = source.data();
    b.srcStride = PROBE;
    b.dst = ours.data();
    b.dstStride = PROBE;
    b.w = PROBE;
    b.h = PROBE;
    b.tint = c.tint;
    b.alpha = c.alpha;
    b.flipX = c.flipX;
    b.flipY = c.flipY;
    blendPixels(b);
    for (int y = 0; y < PROBE; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                              static_cast<ptrdiff_t>(y) * surface->pitch);
        if (std::memcmp(row, ours.data() + static_cast<ptrdiff_t>(y) * PROBE, PROBE * 4) != 0) {
            return false;
        }
    }
    return true;
}

BlendSupport checkAgainstSdl() {
    BlendSupport out;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, PROBE, PROBE, 32, SDL_PIXELFORMAT_ARGB8888);
    // Each object is made only if the one before it was. If one fails, no probe runs and the
    // result stays as constructed.
    SDL_Renderer* r = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    SDL_Texture* texture = r != nullptr ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888,
                                                            SDL_TEXTUREACCESS_STATIC, PROBE, PROBE)
                                        : nullptr;
    if (texture != nullptr) {
        std::vector<uint32_t> source(static_cast<size_t>(PROBE) * PROBE);
        for (int y = 0; y < PROBE; ++y) {
            for (int x = 0; x < PROBE; ++x) {
                source[static_cast<size_t>(y) * PROBE + static_cast<size_t>(x)] = probeSource(x, y);
            }
        }
        SDL_UpdateTexture(texture, nullptr, source.data(), PROBE * 4);
        // Source-over blending is the mode the sums above reproduce, and nearest scaling keeps
        // filtering out of a one-to-one copy.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        out.plain = probeMatches(r, surface, texture, source, {0xFFFFFF, 255, false, false});
        // Tint with alpha, alpha alone and tint alone are tried in turn, stopping at the first
        // mismatch.
        out.modulate = probeMatches(r, surface, texture, source, {0xC86432, 200, false, false}) &&
                       probeMatches(r, surface, texture, source, {0xFFFFFF, 77, false, false}) &&
                       probeMatches(r, surface, texture, source, {0x01FF80, 255, false, false});
        // Mirroring is tried only once both kinds of sum agree, since a mismatch there would say
        // nothing about the flip. The cases are across, down with modulation, and both ways.
        out.flipped = out.plain && out.modulate &&
                      probeMatches(r, surface, texture, source, {0xFFFFFF, 255, true, false}) &&
                      probeMatches(r, surface, texture, source, {0xC86432, 200, false, true}) &&
                      probeMatches(r, surface, texture, source, {0xFFFFFF, 255, true, true});
    }
    // Taken down in reverse order: the texture belongs to the renderer, and the renderer draws
    // into the surface. Freeing a null surface does nothing.
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
    }
    if (r != nullptr) {
        SDL_DestroyRenderer(r);
    }
    SDL_FreeSurface(surface);
    return out;
}

}  // namespace

const BlendSupport& blendMatchesSdl() {
    static std::once_flag once;
    static BlendSupport support;
    // The first caller pays for the probes while others arriving meanwhile wait for the result. It
    // is not written again, so the returned reference can be read from any thread.
    std::call_once(once, [] { support = checkAgainstSdl(); });
    return support;
}

}  // namespace platform
