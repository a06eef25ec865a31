// Feeds arbitrary bytes to the level loader as a player's map and its tile sheet: the map's text,
// its rules, its layout on one grid and the sheet's decoding, then the map checker on the result.
// The input is a two-byte little-endian sheet length, that many bytes of sheet, then the map. An
// AssetError (or TiledError) is the expected answer to a bad map or sheet; anything else
// escaping, a sanitizer report, or a laid-out layer whose arrays disagree with its size is a
// finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/level/LevelMap.h"
#include "game/level/MapChecker.h"
#include "game/level/MapRules.h"
#include "platform/Log.h"

namespace {

void check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

// A line as it reaches a terminal holds no control of any kind: no C0 byte (newline and ESC
// included), no DEL and no C1 control in its UTF-8 form.
void checkPrintable(std::string_view line) {
    check(!line.empty());
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        check(c >= 0x20 && c != 0x7F);
        check(!(c == 0xC2 && i + 1 < line.size() &&
                static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
                static_cast<unsigned char>(line[i + 1]) < 0xA0));
    }
}

void inspect(const LevelMap& level) {
    check(!level.sheet().empty());
    for (const flixel::TiledLayer* layer : level.map().layers) {
        if (layer->type != flixel::TiledLayerType::TILE) {
            continue;
        }
        const auto* tiles = static_cast<const flixel::TiledTileLayer*>(layer);
        const size_t cells = static_cast<size_t>(tiles->width) * static_cast<size_t>(tiles->height);
        check(tiles->tileArray.size() == cells && tiles->flipFlags.size() == cells);
        bool used = false;
        for (std::string_view name : MapRules::TILE_LAYERS) {
            used = used || tiles->name == name;
        }
        // Once a layer of the game's is moved, all of them lie on one grid from the world's corner.
        if (used && tiles->width > 0 && tiles->height > 0) {
            check(tiles->x == 0 && tiles->y == 0);
        }
    }
    // The checker's lines reach the terminal through the same escaping as play's messages.
    for (const std::string& line : MapChecker::check(level.map())) {
        checkPrintable(platform::printable(line));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const size_t sheetSize = std::min<size_t>(size - 2, data[0] | (size_t{data[1]} << 8));
    const std::string_view sheet(reinterpret_cast<const char*>(data + 2), sheetSize);
    const std::string xml(reinterpret_cast<const char*>(data + 2 + sheetSize),
                          size - 2 - sheetSize);
    try {
        // Nothing is read from disk: the map and the sheet are both in memory.
        inspect(*LevelMap::fromMemory(xml, "fuzz.tmx", sheet));
    } catch (const flixel::AssetError& e) {
        checkPrintable(platform::printable(e.what()));
    }
    return 0;
}
