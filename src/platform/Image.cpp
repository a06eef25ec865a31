#include "platform/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace platform {

namespace {

std::optional<Image> fromSurface(SDL_Surface* loaded, std::string* error) {
    if (loaded == nullptr) {
        if (error) {
            *error = IMG_GetError();
        }
        return std::nullopt;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (argb == nullptr) {
        if (error) {
            *error = SDL_GetError();
        }
        return std::nullopt;
    }
    if (argb->w <= 0 || argb->h <= 0) {
        SDL_FreeSurface(argb);
        if (error) {
            *error = "image has no pixels";
        }
        return std::nullopt;
    }
    Image image(argb->w, argb->h);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch);
        std::copy(row, row + argb->w, image.data() + static_cast<ptrdiff_t>(y) * argb->w);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return image;
}

// libpng reports a damaged PNG on stderr by itself before SDL_image gets to fail, which would
// make a second error line. So a PNG's chunk structure is walked here first: every chunk must fit
// in the file and pass its CRC, and the file must end its chunks with IEND.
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

}  // namespace

Image::Image(int width, int height, bool transparent, uint32_t fill)
    : width_(std::max(0, width)), height_(std::max(0, height)) {
    if (!transparent) {
        fill |= 0xFF000000u;
    }
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill);
}

std::optional<Image> Image::load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Image> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    // stat() follows links and never opens, so a FIFO or a device cannot block us here.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return fail(errno == ELOOP ? "is a loop of links" : "file not found");
    }
    if (S_ISDIR(info.st_mode)) {
        return fail("is a directory");
    }
    if (!S_ISREG(info.st_mode)) {
        return fail("is not a regular file");
    }
    if (static_cast<uintmax_t>(info.st_size) > MAX_FILE_BYTES) {
        return fail("is larger than the " + std::to_string(MAX_FILE_BYTES >> 20) +
                    " MB an image file may be");
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(static_cast<size_t>(info.st_size));
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        return fail("cannot be read");
    }
    if (bytes.empty()) {
        return fail("is empty");
    }
    return decode(bytes.data(), bytes.size(), error);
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
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* surface = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    return fromSurface(surface, error);
}

bool Image::savePng(const std::string& path, std::string* error) const {
    if (empty()) {
        if (error) {
            *error = "image is empty";
        }
        return false;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels_.data()), width_, height_,
                                           32, width_ * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        if (error) {
            *error = SDL_GetError();
        }
        return false;
    }
    const int rc = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        if (error) {
            *error = IMG_GetError();
        }
        return false;
    }
    return true;
}

uint32_t Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Image::setPixel(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = argb;
}

void Image::fillRect(int x, int y, int w, int h, uint32_t argb) {
    const int x0 = std::max(0, x);
    const int y0 = std::max(0, y);
    const int x1 = std::min(width_, x + std::max(0, w));
    const int y1 = std::min(height_, y + std::max(0, h));
    for (int yy = y0; yy < y1; ++yy) {
        std::fill(pixels_.begin() + yy * width_ + x0, pixels_.begin() + yy * width_ + x1, argb);
    }
}

void Image::copyPixels(const Image& src, int sx, int sy, int w, int h, int dx, int dy) {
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
