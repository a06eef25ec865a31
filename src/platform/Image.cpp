#include "platform/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>
#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/FileRead.h"
#include "platform/FileWrite.h"

namespace platform {

namespace {

#ifdef __EMSCRIPTEN__
// Copies 32-bit pixels into the image, each one through `convert`.
template <typename Convert>
void copyRows(const SDL_Surface* surface, Image& image, Convert convert) {
    for (int y = 0; y < surface->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                              static_cast<ptrdiff_t>(y) * surface->pitch);
        uint32_t* out = image.data() + static_cast<ptrdiff_t>(y) * surface->w;
        for (int x = 0; x < surface->w; ++x) {
            out[x] = convert(row[x]);
        }
    }
}

std::optional<Image> fromSurface(SDL_Surface* loaded, std::string* error) {
    if (loaded == nullptr) {
        if (error) {
            *error = IMG_GetError();
        }
        return std::nullopt;
    }
    if (loaded->w <= 0 || loaded->h <= 0) {
        SDL_FreeSurface(loaded);
        if (error) {
            *error = "image has no pixels";
        }
        return std::nullopt;
    }
    // The usual PNG (8-bit RGBA or ARGB, no colour key) is reordered here, channel for channel,
    // which is what SDL's conversion does to it, only faster; any other layout goes through SDL.
    const Uint32 format = loaded->format->format;
    const bool direct =
        (format == SDL_PIXELFORMAT_ABGR8888 || format == SDL_PIXELFORMAT_ARGB8888) &&
        !SDL_HasColorKey(loaded) && !SDL_MUSTLOCK(loaded);
    if (direct) {
        Image image = Image::unfilled(loaded->w, loaded->h);
        if (format == SDL_PIXELFORMAT_ARGB8888) {
            copyRows(loaded, image, [](uint32_t p) { return p; });
        } else {
            copyRows(loaded, image, [](uint32_t p) {
                return (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
            });
        }
        SDL_FreeSurface(loaded);
        return image;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (argb == nullptr) {
        if (error) {
            *error = SDL_GetError();
        }
        return std::nullopt;
    }
    Image image = Image::unfilled(argb->w, argb->h);
    SDL_LockSurface(argb);
    copyRows(argb, image, [](uint32_t p) { return p; });
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return image;
}
#endif

// A PNG's chunk structure is walked first, with messages of our own: every chunk must fit in the
// file and pass its CRC, and the file must end its chunks with IEND.
bool checkPngChunks(const uint8_t* data, size_t size, std::string* error) {
    static constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto fail = [&](const std::string& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    // Only PNGs: SDL_image would otherwise pick a decoder for anything it recognises.
    if (size < sizeof SIGNATURE || std::memcmp(data, SIGNATURE, sizeof SIGNATURE) != 0) {
        return fail("is not a PNG image");
    }
    auto be32 = [](const uint8_t* p) {
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    };
    // The size comes from the header (its CRC checked first), before a single pixel is decoded:
    // a small file may claim a picture too large to hold.
    auto checkHeader = [&](const std::string& type, const uint8_t* body, uint32_t length) {
        if (type != "IHDR" || length < 8) {
            return fail("damaged: the PNG does not begin with its IHDR header");
        }
        const uint32_t w = be32(body);
        const uint32_t h = be32(body + 4);
        if (w == 0 || h == 0) {
            return fail("is a PNG of " + std::to_string(w) + " x " + std::to_string(h) +
                        " pixels, which holds no picture");
        }
        if (w > static_cast<uint32_t>(Image::MAX_SIDE) ||
            h > static_cast<uint32_t>(Image::MAX_SIDE)) {
            return fail("is a PNG of " + std::to_string(w) + " x " + std::to_string(h) +
                        " pixels; images may be at most " + std::to_string(Image::MAX_SIDE) +
                        " x " + std::to_string(Image::MAX_SIDE));
        }
        if (static_cast<long long>(w) * h > Image::MAX_PIXELS) {
            return fail("is a PNG of " + std::to_string(w) + " x " + std::to_string(h) +
                        " pixels; images may hold at most " + std::to_string(Image::MAX_PIXELS) +
                        " pixels (8192 x 4096)");
        }
        return true;
    };
    size_t pos = sizeof SIGNATURE;
    while (pos < size) {
        if (size - pos < 12) {
            return fail("truncated: a chunk header at byte " + std::to_string(pos) +
                        " is cut short");
        }
        const uint32_t length = be32(data + pos);
        const std::string type(reinterpret_cast<const char*>(data + pos + 4), 4);
        // A chunk's type is four ASCII letters; anything else is damage (and must not reach a
        // message raw: it could hold a line break).
        if (!std::all_of(type.begin(), type.end(),
                         [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); })) {
            return fail("damaged: the chunk at byte " + std::to_string(pos) + " has no valid type");
        }
        if (length > size - pos - 12) {
            return fail("truncated: the " + type + " chunk at byte " + std::to_string(pos) +
                        " runs past the end of the file");
        }
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), data + pos + 4, length + 4);
        if (crc != be32(data + pos + 8 + length)) {
            return fail("damaged: the " + type + " chunk at byte " + std::to_string(pos) +
                        " fails its CRC check");
        }
        if (pos == sizeof SIGNATURE && !checkHeader(type, data + pos + 8, length)) {
            return false;
        }
        if (type == "IEND") {
            return true;
        }
        pos += 12 + size_t{length};
    }
    return fail("truncated: the file ends before its IEND chunk");
}

// An SDL stream that appends whatever is written to *out.
SDL_RWops* pngSink(std::string* out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) {
        return nullptr;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = out;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        // Only "where am I" is answered: the encoder writes straight through.
        const auto size =
            static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
        return offset == 0 && whence != RW_SEEK_SET ? size : SDL_SetError("cannot seek");
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

#ifndef __EMSCRIPTEN__
// SDL_image hands libpng no error handler of its own, so libpng prints every problem of a
// damaged picture on stderr ("libpng error: IDAT: incorrect header check") before our line.
// libpng's simplified reader keeps its messages in the png_image instead, and decodes straight
// into our pixel layout (32-bit ARGB words: B, G, R, A in memory on a little-endian machine).
std::optional<Image> decodeWithLibpng(const void* data, size_t size, std::string* error) {
    auto fail = [&](png_image& png) -> std::optional<Image> {
        if (error) {
            *error = std::string("damaged: ") + png.message;
        }
        png_image_free(&png);
        return std::nullopt;
    };
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, size) == 0) {
        return fail(png);
    }
    png.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    // The header's size was checked against MAX_SIDE before: the pixels fit an int-sized image.
    Image image = Image::unfilled(static_cast<int>(png.width), static_cast<int>(png.height));
    if (png_image_finish_read(&png, nullptr, image.data(), 0, nullptr) == 0) {
        return fail(png);
    }
    return image;
}
#endif

}  // namespace

Image::Image(int width, int height, bool transparent, uint32_t fill)
    : width_(std::max(0, width)), height_(std::max(0, height)) {
    if (!transparent) {
        fill |= 0xFF000000u;
    }
    if (count() > 0) {
        pixels_.reset(new uint32_t[count()]);
        std::fill_n(pixels_.get(), count(), fill);
    }
}

Image Image::unfilled(int width, int height) {
    Image image;
    image.width_ = std::max(0, width);
    image.height_ = std::max(0, height);
    if (image.count() > 0) {
        image.pixels_.reset(new uint32_t[image.count()]);
    }
    return image;
}

void Image::own() {
    if (pixels_ == nullptr) {
        return;
    }
    if (pixels_.use_count() > 1) {
        std::shared_ptr<uint32_t[]> mine(new uint32_t[count()]);
        std::copy_n(pixels_.get(), count(), mine.get());
        pixels_ = std::move(mine);
        return;
    }
    // Alone now: whatever another image (on any thread) read from these pixels before it let go
    // of them is done before they are written.
    std::atomic_thread_fence(std::memory_order_acquire);
}

bool Image::operator==(const Image& other) const {
    return width_ == other.width_ && height_ == other.height_ &&
           (pixels_ == other.pixels_ ||
            std::equal(pixels_.get(), pixels_.get() + count(), other.pixels_.get()));
}

std::optional<Image> Image::load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Image> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    // Only a regular file is opened, without blocking, and read under the cap.
    const std::optional<std::string> bytes =
        readRegularFile(path, MAX_FILE_BYTES, "an image file", error);
    if (!bytes) {
        return std::nullopt;
    }
    if (bytes->empty()) {
        return fail("is empty");
    }
    return decode(bytes->data(), bytes->size(), error);
}

std::optional<Image::PngSize> Image::probeFile(const std::string& path, std::string* error) {
    const std::optional<std::string> bytes =
        readRegularFile(path, MAX_FILE_BYTES, "an image file", error);
    if (!bytes) {
        return std::nullopt;
    }
    if (bytes->empty()) {
        if (error) {
            *error = "is empty";
        }
        return std::nullopt;
    }
    return probePng(bytes->data(), bytes->size(), error);
}

std::optional<Image> Image::decode(const void* data, size_t size, std::string* error) {
    if (data == nullptr || size == 0) {
        if (error) {
            *error = "no data";
        }
        return std::nullopt;
    }
    if (!checkPngChunks(static_cast<const uint8_t*>(data), size, error)) {
        return std::nullopt;
    }
#ifdef __EMSCRIPTEN__
    // The browser build's SDL_image decodes PNGs itself, without libpng, and prints nothing.
    // Its PNG reader is set up once, before any two threads can decode at the same time.
    static std::once_flag pngReady;
    std::call_once(pngReady, [] { IMG_Init(IMG_INIT_PNG); });
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* surface = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    return fromSurface(surface, error);
#else
    return decodeWithLibpng(data, size, error);
#endif
}

std::optional<Image::PngSize> Image::probePng(const void* data, size_t size, std::string* error) {
    if (data == nullptr || size == 0) {
        if (error) {
            *error = "no data";
        }
        return std::nullopt;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!checkPngChunks(bytes, size, error)) {
        return std::nullopt;
    }
    // The chunk walk has made sure IHDR comes first and holds both sides.
    auto be32 = [](const uint8_t* p) {
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    };
    return PngSize{static_cast<int>(be32(bytes + 16)), static_cast<int>(be32(bytes + 20))};
}

bool Image::savePng(const std::string& path, std::string* error) const {
    auto fail = [&](const std::string& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    if (empty()) {
        return fail("image is empty");
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels_.get()), width_, height_,
                                           32, width_ * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return fail(SDL_GetError());
    }
    // Encoded in memory, then written in one checked piece: a full disk or a folder that cannot
    // be written is an error, never a silently cut picture.
    std::string png;
    SDL_RWops* out = pngSink(&png);
    const int rc = out == nullptr ? -1 : IMG_SavePNG_RW(surface, out, 1);
    SDL_FreeSurface(surface);
    if (rc != 0 || png.empty()) {
        return fail(IMG_GetError());
    }
    return writeWholeFile(path, png, error);
}

uint32_t Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    return pixels_
        .get()[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Image::setPixel(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    data()[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = argb;
}

void Image::fillRect(int x, int y, int w, int h, uint32_t argb) {
    const int x0 = std::max(0, x);
    const int y0 = std::max(0, y);
    const int x1 = std::min(width_, x + std::max(0, w));
    const int y1 = std::min(height_, y + std::max(0, h));
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    uint32_t* pixels = data();
    for (int yy = y0; yy < y1; ++yy) {
        std::fill(pixels + yy * width_ + x0, pixels + yy * width_ + x1, argb);
    }
}

void Image::copyPixels(const Image& src, int sx, int sy, int w, int h, int dx, int dy) {
    if (&src != this) {
        // The part of the rectangle inside both images, copied row by row.
        const int x0 = std::max({0, -sx, -dx});
        const int x1 = std::min({w, src.width() - sx, width_ - dx});
        const int y0 = std::max({0, -sy, -dy});
        const int y1 = std::min({h, src.height() - sy, height_ - dy});
        if (x0 >= x1 || y0 >= y1) {
            return;
        }
        uint32_t* to = data();
        const uint32_t* from = src.data();
        for (int yy = y0; yy < y1; ++yy) {
            std::copy_n(from + static_cast<ptrdiff_t>(sy + yy) * src.width() + sx + x0, x1 - x0,
                        to + static_cast<ptrdiff_t>(dy + yy) * width_ + dx + x0);
        }
        return;
    }
    // Within one image, pixel by pixel in reading order.
    for (int yy = 0; yy < h; ++yy) {
        for (int xx = 0; xx < w; ++xx) {
            const int px = sx + xx;
            const int py = sy + yy;
            if (px < 0 || py < 0 || px >= src.width() || py >= src.height()) {
                continue;
            }
            setPixel(dx + xx, dy + yy, src.getPixel(px, py));
        }
    }
}

}  // namespace platform
