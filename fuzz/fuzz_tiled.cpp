// Feeds arbitrary bytes to the map reader. A TiledError is the expected answer to a bad map;
// anything else escaping, a sanitizer report, or a map whose arrays disagree with its sizes is
// a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "flixel/tiled/TiledMap.h"

namespace {

void check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

void inspect(const flixel::TiledMap& map) {
    for (const flixel::TiledLayer* layer : map.layers) {
        check(layer != nullptr);
        if (layer->type == flixel::TiledLayerType::TILE) {
            const auto* tiles = static_cast<const flixel::TiledTileLayer*>(layer);
            const size_t cells = static_cast<size_t>(tiles->width) * tiles->height;
            check(tiles->width >= 0 && tiles->height >= 0);
            check(tiles->tileArray.size() == cells && tiles->flipFlags.size() == cells);
            for (size_t i = 0; i < cells; ++i) {
                check(tiles->tileArray[i] >= 0 && tiles->tileArray[i] <= 0x0FFFFFFF);
                check(tiles->flipFlags[i] <= 0xF);
            }
        } else if (layer->type == flixel::TiledLayerType::OBJECT) {
            const auto* objects = static_cast<const flixel::TiledObjectLayer*>(layer);
            for (const flixel::TiledObject& object : objects->objects) {
                check(object.gid >= 0 && object.width >= 0 && object.height >= 0);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    try {
        // No base folder: the fuzzer must never read a file a map names.
        const flixel::TiledMap map = flixel::TiledMap::fromString(xml, "fuzz.tmx");
        inspect(map);
    } catch (const flixel::TiledError& e) {
        check(e.what()[0] != '\0');
    }
    return 0;
}
