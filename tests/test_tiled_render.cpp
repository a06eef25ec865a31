// Our reader and tilemap against Tiled's own renderer: each fixture's tile layers, read by
// TiledMap and drawn by FlxTilemap, must match tmxrasterizer's picture pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "flixel/tile/FlxTilemap.h"
#include "flixel/tiled/TiledMap.h"
#include "support/SpriteWorld.h"

using namespace flixel;

namespace {

const std::string kDir = std::string(KORVESSA_FIXTURES) + "/tiled/";

int floorTo16(int tiles) {
    return tiles >= 0 ? tiles / 16 * 16 : -((15 - tiles) / 16 * 16);
}

bool haveRasterizer() {
    return std::system("command -v tmxrasterizer >/dev/null 2>&1") == 0;
}

// Tiled's picture of the map's tile layers (objects hidden), or an empty image on failure.
platform::Image rasterize(const std::string& map, const std::string& out) {
    const std::string command =
        "QT_QPA_PLATFORM=offscreen tmxrasterizer --no-smoothing --hide-layer things '" + map +
        "' '" + out + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    std::string error;
    platform::Image picture = platform::Image::load(out, &error).value_or(platform::Image());
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    return picture;
}

// Transparent pixels compare equal whatever colour they carry.
bool samePixel(uint32_t a, uint32_t b) {
    return a == b || ((a >> 24) == 0 && (b >> 24) == 0);
}

class TiledRender : public SpriteWorld, public ::testing::WithParamInterface<const char*> {};

TEST_P(TiledRender, TileLayersMatchTmxRasterizer) {
    if (!haveRasterizer()) {
        GTEST_SKIP()
            << "tmxrasterizer not installed (Debian package 'tiled'; make deps installs it)";
    }
    const std::string file = GetParam();
    // Named after this process: another user's or another build's run may share the folder.
    const std::string out = (std::filesystem::path(::testing::TempDir()) /
                             ("tiled_render_" + std::to_string(getpid()) + "_" + file + ".png"))
                                .string();
    const platform::Image expected = rasterize(kDir + file, out);
    ASSERT_FALSE(expected.empty()) << "tmxrasterizer could not draw " << file;

    const TiledMap map(kDir + file);
    // Tiled draws an infinite map from the corner of the 16-tile chunk grid around its chunks;
    // our layers carry their own corner, so each is placed relative to that.
    int cornerX = 0;
    int cornerY = 0;
    if (map.infinite) {
        cornerX = cornerY = std::numeric_limits<int>::max();
        for (const TiledLayer* layer : map.layers) {
            if (layer->type == TiledLayerType::TILE) {
                const auto& tiles = static_cast<const TiledTileLayer&>(*layer);
                cornerX = std::min(cornerX, floorTo16(tiles.x));
                cornerY = std::min(cornerY, floorTo16(tiles.y));
            }
        }
    } else {
        ASSERT_EQ(expected.width(), map.width * map.tileWidth);
        ASSERT_EQ(expected.height(), map.height * map.tileHeight);
    }

    renderer().clear(0x00000000);
    std::vector<std::unique_ptr<FlxTilemap>> tilemaps;
    int drawn = 0;
    for (const TiledLayer* layer : map.layers) {
        if (layer->type != TiledLayerType::TILE || !layer->isVisibleInMap()) {
            continue;
        }
        const auto& tiles = static_cast<const TiledTileLayer&>(*layer);
        auto tilemap = std::make_unique<FlxTilemap>();
        // As the game loads its layers: value n shows sheet frame n - 1, 0 stays empty.
        tilemap->loadMapFromArray(tiles.tileArray, tiles.width, tiles.height, kDir + "tiles.png",
                                  16, 16, FlxTilemapAutoTiling::OFF, 1, 1, 1);
        tilemap->setFlips(tiles.flipFlags);
        tilemap->x = (tiles.x - cornerX) * 16.0;
        tilemap->y = (tiles.y - cornerY) * 16.0;
        tilemap->draw();
        tilemaps.push_back(std::move(tilemap));
        ++drawn;
    }
    ASSERT_GT(drawn, 0);
    const platform::Image actual = renderer().readPixels();

    int mismatches = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (!samePixel(actual.getPixel(x, y), expected.getPixel(x, y)) && ++mismatches <= 5) {
                ADD_FAILURE() << file << " at (" << x << ", " << y << "): ours " << std::hex
                              << actual.getPixel(x, y) << ", Tiled's " << expected.getPixel(x, y);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Nothing is drawn outside the map.
    EXPECT_EQ(actual.getPixel(expected.width(), 0) >> 24, 0u);
    EXPECT_EQ(actual.getPixel(0, expected.height()) >> 24, 0u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TiledRender,
                         ::testing::Values("xml.tmx", "csv.tmx", "base64.tmx", "zlib.tmx",
                                           "gzip.tmx", "zstd.tmx", "layers.tmx",
                                           "external_tileset.tmx", "infinite_csv.tmx",
                                           "infinite_zlib.tmx", "tiled_zstd.tmx",
                                           "tiled_infinite_zlib.tmx", "flips.tmx", "flips_csv.tmx"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string name = p.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
