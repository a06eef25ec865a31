/*
 * Builds the one-line message for the AssetError base while keeping the problem and the unaltered
 * layer name for separate access.
 */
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
    for (char c : text) {
        // Tested before appending, so 64 bytes stay whole and a 65th becomes "...".
        if (out.size() >= MAX_LENGTH) {
            out += "...";
            break;
        }
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 letters.
        out += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    return out;
}

}  // namespace flixel
