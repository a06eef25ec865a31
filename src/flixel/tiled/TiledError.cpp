#include "flixel/tiled/TiledError.h"

namespace flixel {

TiledError::TiledError(const std::string& file, const std::string& problem)
    : AssetError(file, problem), problem_(problem) {}

TiledError::TiledError(const std::string& file, const std::string& layer,
                       const std::string& problem)
    : AssetError(file, "layer \"" + printable(layer) + "\": " + problem),
      layer_(layer),
      problem_(problem),
      inLayer_(true) {}

std::string TiledError::printable(const std::string& text) {
    constexpr size_t MAX_LENGTH = 64;
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (out.size() >= MAX_LENGTH) {
            out += "...";
            break;
        }
        const auto u = static_cast<unsigned char>(text[i]);
        if (u < 0x80) {
            out += (u < 0x20 || u == 0x7F) ? '?' : text[i];
            ++i;
            continue;
        }
        // A whole UTF-8 character is kept, unless it is one of the C1 controls (U+0080 to
        // U+009F, which terminals obey as they do ESC); a byte that starts none is replaced.
        const size_t length = u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : u >= 0xC2 ? 2 : 0;
        bool whole = length > 0 && i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k) {
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0u) == 0x80u;
        }
        const bool c1 = u == 0xC2 && whole && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (whole && !c1 && u <= 0xF4) {
            out.append(text, i, length);
            i += length;
        } else {
            out += '?';
            i += whole ? length : 1;
        }
    }
    return out;
}

}  // namespace flixel
