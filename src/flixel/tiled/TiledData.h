#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace flixel {

// The byte-level decoding of tile layer data: base64 and the three compressions Tiled writes.
// Each function returns false and sets *error to a one-line reason on bad input; none allocates
// more than its input (or the given limit) calls for.
class TiledData {
  public:
    enum class Compression { NONE, ZLIB, GZIP, ZSTD };

    // Decodes base64 text, skipping whitespace (Tiled indents the data). Padding may be left off.
    static bool decodeBase64(std::string_view text, std::string& out, std::string* error);

    // Decompresses `in` into `out`. Output beyond `limit` bytes is not produced: the stream is
    // reported as too large instead, so a small hostile file cannot claim gigabytes.
    static bool decompress(Compression compression, std::string_view in, size_t limit,
                           std::string& out, std::string* error);

    static const char* name(Compression compression);
};

}  // namespace flixel
