#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// A CPU-side 32-bit ARGB image (alpha in the top byte), row-major, top row first. Copies share
// their pixels until one of them is written to (any non-const access), so handing a decoded
// picture on costs no copy of its pixels.
class Image {
  public:
    Image() = default;
    // A width x height image filled with `fill`. When `transparent` is false the fill's alpha is
    // forced to 0xFF. Negative sizes give an empty image.
    Image(int width, int height, bool transparent = true, uint32_t fill = 0x00000000);

    // The largest picture the game decodes, on either side and in all (its pixels, four bytes
    // each, are held once: 128 MB at most, so the largest picture plays in well under 200 MB),
    // and the largest image file it reads.
    static constexpr int MAX_SIDE = 8192;
    static constexpr long long MAX_PIXELS = 8192LL * 4096LL;
    static constexpr size_t MAX_FILE_BYTES = 64u << 20;

    // Reads and decodes a PNG file. Only a regular file is opened (a folder, a FIFO or a device
    // is refused without blocking), only a PNG is decoded (whatever the file's name says), and
    // its width and height are read from its header and refused past MAX_SIDE or MAX_PIXELS before
    // any pixel is decoded. On failure returns nothing and sets *error to a one-line reason
    // (without the path).
    static std::optional<Image> load(const std::string& path, std::string* error);
    // Decodes a PNG from memory; same checks and failure contract as load().
    static std::optional<Image> decode(const void* data, size_t size, std::string* error);
    // A PNG's size as its header gives it, after the same checks of the file's structure as
    // decode() makes (every chunk whole and passing its CRC, the size within MAX_SIDE and
    // MAX_PIXELS), without decoding a pixel. Same failure contract as load().
    struct PngSize {
        int width = 0;
        int height = 0;
    };
    static std::optional<PngSize> probePng(const void* data, size_t size, std::string* error);
    // The same for a file, read as load() reads it.
    static std::optional<PngSize> probeFile(const std::string& path, std::string* error);
    // Writes a PNG. Returns false and sets *error on failure.
    bool savePng(const std::string& path, std::string* error) const;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    // Pixel access; reads outside the image return 0, writes outside are ignored.
    uint32_t getPixel(int x, int y) const;
    void setPixel(int x, int y, uint32_t argb);
    // Sets every pixel of the rectangle (clipped to the image) to `argb`, without blending.
    void fillRect(int x, int y, int w, int h, uint32_t argb);
    // Copies a rectangle of `src` to (dx, dy), clipped, without blending.
    void copyPixels(const Image& src, int sx, int sy, int w, int h, int dx, int dy);

    const uint32_t* data() const { return pixels_.get(); }
    // Writable pixels: the image's own, copied first if another image shares them.
    uint32_t* data() {
        own();
        return pixels_.get();
    }
    // The same size and the same pixels.
    bool operator==(const Image& other) const;
    // Whether both images read the very same pixels (neither has been written to since one was
    // copied from the other).
    bool sharesPixels(const Image& other) const {
        return pixels_ != nullptr && pixels_ == other.pixels_;
    }

    // A width x height image whose pixels are left as the allocator gives them, for a decoder
    // that is about to write every one of them (no fill first).
    static Image unfilled(int width, int height);

  private:
    size_t count() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }
    void own();

    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<uint32_t[]> pixels_;
};

}  // namespace platform
