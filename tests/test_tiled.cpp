// The TMX reader: every encoding Tiled writes gives the same map, and every broken map gives its
// own clear error instead of a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flixel/tiled/TiledData.h"
#include "flixel/tiled/TiledMap.h"

using namespace flixel;

namespace {

// The closing slash lets tests append a bare file name.
const std::string kDir = std::string(KORVESSA_FIXTURES) + "/tiled/";

// The grid every good fixture holds (8 x 4), whatever its encoding.
const std::vector<int> kGrid = {
    1, 2, 3, 4, 0, 0, 5, 6,  //
    0, 7, 8, 1, 2, 0, 0, 3,  //
    4, 0, 0, 5, 6, 7, 8, 0,  //
    1, 1, 0, 0, 2, 2, 3, 3,  //
};

// Gives null both when no layer has the name and when the layer is of another kind. The type is
// tested before the static_cast because that cast does no check of its own.
const TiledTileLayer* tileLayer(const TiledMap& map, const std::string& name) {
    const TiledLayer* layer = map.getLayer(name);
    if (layer == nullptr || layer->type != TiledLayerType::TILE) {
        return nullptr;
    }
    return static_cast<const TiledTileLayer*>(layer);
}

// The same lookup for object layers: a tile or group layer of that name also gives null.
const TiledObjectLayer* objectLayer(const TiledMap& map, const std::string& name) {
    const TiledLayer* layer = map.getLayer(name);
    if (layer == nullptr || layer->type != TiledLayerType::OBJECT) {
        return nullptr;
    }
    return static_cast<const TiledObjectLayer*>(layer);
}

// Shared by the fixtures that carry the "things" layer. A failed ASSERT leaves only this helper,
// not the calling test, and it must come before the indexing so that a short list does not lead to
// reading past the end.
void expectFixtureObjects(const TiledMap& map) {
    const TiledObjectLayer* things = objectLayer(map, "things");
    ASSERT_NE(things, nullptr);
    ASSERT_EQ(things->objects.size(), 4u);
    const TiledObject& player = things->objects[0];
    EXPECT_EQ(player.id, 1);
    EXPECT_EQ(player.name, "start");
    EXPECT_EQ(player.type, "player");
    EXPECT_DOUBLE_EQ(player.x, 16);
    EXPECT_DOUBLE_EQ(player.y, 32);
    EXPECT_DOUBLE_EQ(player.width, 32);
    EXPECT_DOUBLE_EQ(player.height, 16);
    EXPECT_EQ(player.shape, TiledObjectShape::RECTANGLE);
    const TiledObject& enemy = things->objects[1];
    EXPECT_EQ(enemy.type, "enemy");
    // Positions keep their fraction; they are not rounded to pixels or tiles.
    EXPECT_DOUBLE_EQ(enemy.x, 48.5);
    EXPECT_DOUBLE_EQ(enemy.width, 0);
    // A horizontally flipped tile object: the flip comes off the gid and is kept aside.
    const TiledObject& crank = things->objects[2];
    EXPECT_EQ(crank.type, "crank");
    // TMX stores the horizontal flip in the top bit of the 32-bit gid, so the file's number for
    // tile 3 is 0x80000003. Left in place, the bit would make the ID match no tile.
    EXPECT_EQ(crank.gid, 3);
    EXPECT_EQ(crank.flipFlags, TiledTileLayer::FLIP_HORIZONTAL);
    EXPECT_EQ(crank.shape, TiledObjectShape::TILE);
    const TiledObject& ladder = things->objects[3];
    EXPECT_EQ(ladder.type, "ladder");
    EXPECT_DOUBLE_EQ(ladder.height, 64);
    EXPECT_EQ(ladder.properties.get("note"), "climb");
    EXPECT_TRUE(ladder.visible);
}

// The encoding and compression are the strings the layer must report. Both are empty when the
// tiles are written as XML elements.
struct GoodCase {
    const char* file;
    const char* encoding;
    const char* compression;
};

// Holds nothing of its own; it lets the test below run once for each listed file.
class TiledGoodMap : public ::testing::TestWithParam<GoodCase> {};

// The layers are looked up by name, so a fixture with an additional layer, such as the one with an
// image layer, passes the same checks.
TEST_P(TiledGoodMap, GivesTheSameGridAndObjects) {
    const GoodCase& c = GetParam();
    const TiledMap map(kDir + c.file);
    EXPECT_EQ(map.width, 8);
    EXPECT_EQ(map.height, 4);
    EXPECT_EQ(map.tileWidth, 16);
    EXPECT_EQ(map.tileHeight, 16);
    EXPECT_EQ(map.orientation, "orthogonal");
    // A map without a background colour reads as 0.
    EXPECT_EQ(map.backgroundColor, 0u);
    ASSERT_EQ(map.tilesets.size(), 1u);
    EXPECT_EQ(map.tilesets[0].firstGID, 1);
    EXPECT_EQ(map.tilesets[0].name, "fixture");
    // This holds for the external tileset as well, whose name and image come from the separate
    // tileset file.
    EXPECT_EQ(map.tilesets[0].imagePath, "tiles.png");

    const TiledTileLayer* collide = tileLayer(map, "collide");
    ASSERT_NE(collide, nullptr);
    EXPECT_EQ(collide->width, 8);
    EXPECT_EQ(collide->height, 4);
    // Cells are stored row by row, so the cell at (column, row) is at index row * 8 + column.
    EXPECT_EQ(collide->tileArray, kGrid);
    // One flag byte is kept per cell, also when no cell is flipped.
    EXPECT_EQ(collide->flipFlags, std::vector<uint8_t>(kGrid.size(), 0));
    EXPECT_EQ(collide->encoding, c.encoding);
    EXPECT_EQ(collide->compression, c.compression);
    EXPECT_TRUE(collide->visible);
    expectFixtureObjects(map);
}

INSTANTIATE_TEST_SUITE_P(
    EveryEncoding, TiledGoodMap,
    ::testing::Values(
        GoodCase{"xml.tmx", "", ""}, GoodCase{"csv.tmx", "csv", ""},
        GoodCase{"base64.tmx", "base64", ""}, GoodCase{"zlib.tmx", "base64", "zlib"},
        GoodCase{"gzip.tmx", "base64", "gzip"}, GoodCase{"zstd.tmx", "base64", "zstd"},
        GoodCase{"external_tileset.tmx", "base64", "gzip"}, GoodCase{"image_layer.tmx", "csv", ""},
        // The same maps as Tiled itself saves them.
        GoodCase{"tiled_xml.tmx", "", ""}, GoodCase{"tiled_csv.tmx", "csv", ""},
        GoodCase{"tiled_base64.tmx", "base64", ""}, GoodCase{"tiled_zlib.tmx", "base64", "zlib"},
        GoodCase{"tiled_gzip.tmx", "base64", "gzip"},
        GoodCase{"tiled_zstd.tmx", "base64", "zstd"}));

// The tile IDs must equal the plain grid although some cells carry flip bits in the file. The
// flags are expected in a separate array with the same indexes.
TEST(TiledMapTest, FlipBitsAreMaskedAndKeptAside) {
    for (const char* file : {"flips.tmx", "flips_csv.tmx"}) {
        SCOPED_TRACE(file);
        const TiledMap map(kDir + file);
        const TiledTileLayer* collide = tileLayer(map, "collide");
        ASSERT_NE(collide, nullptr);
        EXPECT_EQ(collide->tileArray, kGrid);
        std::vector<uint8_t> flips(kGrid.size(), 0);
        flips[1] = TiledTileLayer::FLIP_HORIZONTAL;
        flips[2] = TiledTileLayer::FLIP_VERTICAL;
        flips[3] = TiledTileLayer::FLIP_DIAGONAL;
        // Index 9 is row 1, column 1 (1 * 8 + 1) and carries three flags at once, so it shows that
        // flags combine. The tileAt() and flipsAt() checks below read the same cell by its
        // coordinates.
        flips[9] = TiledTileLayer::FLIP_HORIZONTAL | TiledTileLayer::FLIP_VERTICAL |
                   TiledTileLayer::FLIP_DIAGONAL;
        // The hexagonal rotation bit is taken off too, even though the map is orthogonal;
        // otherwise it would remain as part of the tile ID.
        flips[12] = TiledTileLayer::ROTATE_HEXAGONAL_120;
        EXPECT_EQ(collide->flipFlags, flips);
        EXPECT_EQ(collide->tileAt(1, 1), 7);
        EXPECT_EQ(collide->flipsAt(1, 1), flips[9]);
        EXPECT_EQ(collide->tileAt(8, 0), 0);  // outside
    }
}

TEST(TiledMapTest, ClassAttributeStandsInForType) {
    const TiledMap map(kDir + "class.tmx");
    expectFixtureObjects(map);
    // "type" wins when both are written.
    const TiledMap both = TiledMap::fromString(
        R"(<map orientation="orthogonal" width="1" height="1" tilewidth="16" tileheight="16">
             <objectgroup name="o"><object id="1" type="door" class="torch"/>
             <object id="2" type="" class="tree"/></objectgroup></map>)",
        "both.tmx");
    const TiledObjectLayer* o = objectLayer(both, "o");
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->objects.size(), 2u);
    EXPECT_EQ(o->objects[0].type, "door");
    // An empty type counts as not written, so the class is used here as well.
    EXPECT_EQ(o->objects[1].type, "tree");
}

// The expected colour is packed as 0xAARRGGBB.
struct ColourCase {
    const char* file;
    uint32_t argb;
};

class TiledBackground : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TiledBackground, IsReadAsArgb) {
    EXPECT_EQ(TiledMap(kDir + GetParam().file).backgroundColor, GetParam().argb);
}

// Six digits get full opacity, so 3366CC becomes 0xFF3366CC. Eight digits already start with the
// alpha, here 0x80. A map with no colour gives 0.
INSTANTIATE_TEST_SUITE_P(RgbArgbAbsent, TiledBackground,
                         ::testing::Values(ColourCase{"bg_rgb.tmx", 0xFF3366CCu},
                                           ColourCase{"bg_argb.tmx", 0x803366CCu},
                                           ColourCase{"csv.tmx", 0u}));

// A group stays in the list as a layer of its own, directly before its children, so the five
// entries are two groups, two tile layers and an object layer.
TEST(TiledMapTest, GroupLayersAreFlattenedInDocumentOrder) {
    const TiledMap map(kDir + "group.tmx");
    std::vector<std::string> names;
    std::vector<TiledLayerType> types;
    for (const TiledLayer* layer : map.layers) {
        names.push_back(layer->name);
        types.push_back(layer->type);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"level", "back", "deeper", "collide", "things"}));
    EXPECT_EQ(types, (std::vector<TiledLayerType>{TiledLayerType::GROUP, TiledLayerType::TILE,
                                                  TiledLayerType::GROUP, TiledLayerType::TILE,
                                                  TiledLayerType::OBJECT}));
    const TiledTileLayer* back = tileLayer(map, "back");
    const TiledTileLayer* collide = tileLayer(map, "collide");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(collide, nullptr);
    EXPECT_EQ(back->tileArray, kGrid);
    EXPECT_EQ(collide->tileArray, kGrid);
    // The parent points at the group's own entry in the list: "back" lies in "level" at index 0,
    // "collide" in "deeper" at index 2.
    EXPECT_EQ(back->parent, map.layers[0]);
    EXPECT_EQ(collide->parent, map.layers[2]);
    EXPECT_FALSE(map.layers[2]->visible);
    EXPECT_DOUBLE_EQ(map.layers[2]->offsetX, 4);
    EXPECT_DOUBLE_EQ(map.layers[2]->offsetY, -2);
    // The layer itself is visible; its group hides it.
    EXPECT_TRUE(collide->visible);
    // Visibility in the map depends on the enclosing groups too. Code that decides what to show
    // has to ask isVisibleInMap() and not read the layer's own flag alone.
    EXPECT_FALSE(collide->isVisibleInMap());
    EXPECT_TRUE(back->isVisibleInMap());
    expectFixtureObjects(map);
}

// A missing tileset file does not fail the map. What the map itself states, the source and the
// first ID, is kept, and loaded tells whether the rest was read.
TEST(TiledMapTest, ExternalTilesetIsReadWhenPresentAndRecordedWhenMissing) {
    const TiledMap present(kDir + "external_tileset.tmx");
    ASSERT_EQ(present.tilesets.size(), 1u);
    EXPECT_EQ(present.tilesets[0].source, "fixture.tsx");
    EXPECT_TRUE(present.tilesets[0].loaded);
    EXPECT_EQ(present.tilesets[0].tileCount, 8);
    EXPECT_EQ(present.tilesets[0].imagePath, "tiles.png");
    // The tileset lies in the map's own folder, so both forms of the image path are the same here.
    // A later test covers the case where they differ.
    EXPECT_EQ(present.tilesets[0].imagePathFromMap, "tiles.png");

    const TiledMap missing(kDir + "missing_tileset.tmx");
    ASSERT_EQ(missing.tilesets.size(), 1u);
    EXPECT_TRUE(missing.tilesets[0].isExternal());
    EXPECT_EQ(missing.tilesets[0].source, "nowhere/absent.tsx");
    EXPECT_EQ(missing.tilesets[0].firstGID, 1);
    EXPECT_FALSE(missing.tilesets[0].loaded);
    // The tile grid does not depend on the tileset being found.
    EXPECT_EQ(tileLayer(missing, "collide")->tileArray, kGrid);
}

TEST(TiledMapTest, ImageLayerIsItsOwnKind) {
    const TiledMap map(kDir + "image_layer.tmx");
    ASSERT_EQ(map.layers.size(), 3u);
    // Has to be an ASSERT: the cast below is valid only for an image layer.
    ASSERT_EQ(map.layers[0]->type, TiledLayerType::IMAGE);
    const auto* sky = static_cast<const TiledImageLayer*>(map.layers[0]);
    EXPECT_EQ(sky->name, "sky");
    EXPECT_EQ(sky->imagePath, "sky.png");
    EXPECT_EQ(sky->imageWidth, 320);
    EXPECT_TRUE(sky->repeatX);
    EXPECT_FALSE(sky->repeatY);
    EXPECT_DOUBLE_EQ(sky->offsetY, 5);
}

// The x and y are the tile position expected for the top left corner of the joined layer, and they
// can be negative.
struct ChunkCase {
    const char* file;
    int x, y;
};

class TiledInfinite : public ::testing::TestWithParam<ChunkCase> {};

// The layer's size is that of the box around its chunks, and cells are indexed from the corner of
// that box. With a corner of (-4, -8), map tile (-4, -8) is cell (0, 0) of the layer.
TEST_P(TiledInfinite, ChunksAreJoinedOverTheirBoundingBox) {
    const TiledMap map(kDir + GetParam().file);
    EXPECT_TRUE(map.infinite);
    const TiledTileLayer* collide = tileLayer(map, "collide");
    ASSERT_NE(collide, nullptr);
    EXPECT_TRUE(collide->chunked);
    EXPECT_EQ(collide->width, 8);
    EXPECT_EQ(collide->height, 4);
    EXPECT_EQ(collide->x, GetParam().x);
    EXPECT_EQ(collide->y, GetParam().y);
    EXPECT_EQ(collide->tileArray, kGrid);
}

INSTANTIATE_TEST_SUITE_P(CsvZlibXml, TiledInfinite,
                         ::testing::Values(ChunkCase{"infinite_csv.tmx", 0, 0},
                                           ChunkCase{"infinite_zlib.tmx", -4, -8},
                                           ChunkCase{"infinite_xml.tmx", 0, 0}));

// Tiled saves infinite maps in 16 x 16 chunks: the grid sits inside a larger, mostly empty box.
TEST(TiledMapTest, InfiniteMapAsTiledSavesIt) {
    const TiledMap map(kDir + "tiled_infinite_zlib.tmx");
    const TiledTileLayer* collide = tileLayer(map, "collide");
    ASSERT_NE(collide, nullptr);
    // The grid covers columns -4 to 3 and rows -8 to -5. That touches the chunks starting at -16
    // and 0 across and at -16 down, which makes a box of 32 x 16 tiles.
    EXPECT_EQ(collide->x, -16);
    EXPECT_EQ(collide->y, -16);
    ASSERT_EQ(collide->width, 32);
    ASSERT_EQ(collide->height, 16);
    int nonEmpty = 0;
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 32; ++column) {
            // Our grid was drawn from tile (-4, -8): cell (12, 8) of this box.
            const int gx = column - 12, gy = row - 8;
            // Decided before kGrid is read: outside the grid the computed index would be wrong or
            // out of range, and the conditional then uses 0 instead.
            const bool inGrid = gx >= 0 && gx < 8 && gy >= 0 && gy < 4;
            EXPECT_EQ(collide->tileAt(column, row), inGrid ? kGrid[gy * 8 + gx] : 0)
                << column << ", " << row;
            // The grid has 10 empty cells out of 32, so the count has to end at 22.
            nonEmpty += collide->tileAt(column, row) != 0 ? 1 : 0;
        }
    }
    // Nothing outside the grid, nothing of it lost.
    EXPECT_EQ(nonEmpty, 32 - std::count(kGrid.begin(), kGrid.end(), 0));
}

// The box runs from x = -2 to 2 and from y = 0 to 2, so it is 5 x 3 whatever the 4 x 4 in the
// layer's attributes says.
TEST(TiledMapTest, ChunksWithGapsLeaveEmptyCells) {
    const TiledMap map = TiledMap::fromString(
        R"(<map orientation="orthogonal" width="4" height="4" tilewidth="16" tileheight="16"
                infinite="1"><layer name="l" width="4" height="4"><data encoding="csv">
             <chunk x="-2" y="0" width="2" height="1">1,2</chunk>
             <chunk x="2" y="1" width="1" height="2">3,4</chunk>
           </data></layer></map>)",
        "gaps.tmx");
    const TiledTileLayer* l = tileLayer(map, "l");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->x, -2);
    EXPECT_EQ(l->width, 5);
    EXPECT_EQ(l->height, 3);
    // The value 3 belongs to map tile (2, 1). Taken from the corner at (-2, 0) that is column 4 of
    // row 1, index 1 * 5 + 4 = 9.
    EXPECT_EQ(l->tileArray, (std::vector<int>{1, 2, 0, 0, 0,  //
                                              0, 0, 0, 0, 3,  //
                                              0, 0, 0, 0, 4}));
}

TEST(TiledMapTest, LayerNamesAreCaseSensitiveAndPropertiesRead) {
    // The word "lines" starts at the left margin on purpose: the raw string keeps spaces, and an
    // indent would become part of the property's value.
    const TiledMap map = TiledMap::fromString(
        R"(<map orientation="orthogonal" width="1" height="1" tilewidth="16" tileheight="16">
             <properties><property name="title" value="Keep"/>
               <property name="story">two
lines</property></properties>
             <layer name="Collide" width="1" height="1" visible="0"><data encoding="csv">5</data>
             </layer></map>)",
        "case.tmx");
    // Names must match exactly, and a name that is not found gives null, not an error.
    EXPECT_EQ(map.getLayer("collide"), nullptr);
    ASSERT_NE(map.getLayer("Collide"), nullptr);
    EXPECT_FALSE(map.getLayer("Collide")->visible);
    EXPECT_EQ(map.properties.get("title"), "Keep");
    // A property without a value attribute takes its value from the text of the element, line
    // break included.
    EXPECT_EQ(map.properties.get("story"), "two\nlines");
    // The second argument is what get() returns for a name that is not there.
    EXPECT_EQ(map.properties.get("absent", "none"), "none");
}

// Tileset "a" covers IDs 1 to 10 and "b" starts at 11, so 10 and 11 check both sides of the
// border. ID 0 means an empty cell and has no owner.
TEST(TiledMapTest, GidOwnerIsTheTilesetStartingAtOrBelow) {
    const TiledMap map = TiledMap::fromString(
        R"(<map orientation="orthogonal" width="1" height="1" tilewidth="16" tileheight="16">
             <tileset firstgid="1" name="a" tilecount="10"/>
             <tileset firstgid="11" name="b" tilecount="5"/></map>)",
        "owners.tmx");
    ASSERT_NE(map.getGidOwner(10), nullptr);
    EXPECT_EQ(map.getGidOwner(10)->name, "a");
    EXPECT_EQ(map.getGidOwner(11)->name, "b");
    EXPECT_EQ(map.getGidOwner(0), nullptr);
}

TEST(TiledMapTest, ExternalTilesetImageIsFoundFromTheMapsFolder) {
    const std::string dir = ::testing::TempDir() + "/tiled_tsx_dir";
    std::filesystem::create_directories(dir + "/sets");
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before the map is read.
    std::ofstream(dir + "/sets/outside.tsx")
        << "<tileset name=\"o\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"4\">"
           "<image source=\"../art/sheet.png\" width=\"32\" height=\"32\"/></tileset>";
    std::ofstream(dir + "/m.tmx") << "<map orientation=\"orthogonal\" width=\"1\" height=\"1\">"
                                     "<tileset firstgid=\"1\" source=\"sets/outside.tsx\"/>"
                                     "<tileset firstgid=\"5\" source=\"sets/outside.tsx\"/></map>";
    const TiledMap map(dir + "/m.tmx");
    ASSERT_EQ(map.tilesets.size(), 2u);
    // The second use of the same file keeps its own first ID.
    EXPECT_EQ(map.tilesets[1].firstGID, 5);
    EXPECT_EQ(map.tilesets[1].name, "o");
    EXPECT_TRUE(map.tilesets[1].loaded);
    // The sheet has 4 tiles, so the first use covers IDs 1 to 4 and the second 5 to 8. ID 6
    // therefore belongs to the second.
    EXPECT_EQ(map.getGidOwner(6), &map.tilesets[1]);
    EXPECT_TRUE(map.tilesets[0].loaded);
    EXPECT_EQ(map.tilesets[0].name, "o");
    EXPECT_EQ(map.tilesets[0].imagePath, "../art/sheet.png");
    // The path as written is relative to the tileset's folder. Seen from the map it is
    // sets/../art/sheet.png, which shortens to art/sheet.png.
    EXPECT_EQ(map.tilesets[0].imagePathFromMap, "art/sheet.png");
    // Read from memory without a folder, nothing is looked up on disk.
    const TiledMap fromMemory =
        TiledMap::fromString("<map orientation=\"orthogonal\"><tileset firstgid=\"1\" source=\"" +
                                 dir + "/sets/outside.tsx\"/></map>",
                             "memory.tmx");
    // The file does exist at that path, so this shows that it was not looked for, rather than not
    // found.
    EXPECT_FALSE(fromMemory.tilesets[0].loaded);
}

// The three shipped levels hold what the level loader needs: four named tile layers of one
// size, 16-pixel tiles from one tileset starting at 1, and a player.
TEST(TiledMapTest, ShippedLevelsReadCleanly) {
    for (int level = 1; level <= 3; ++level) {
        const std::string n = std::to_string(level);
        const std::string path = "assets/maps/level" + n + "/level" + n + "_map.tmx";
        SCOPED_TRACE(path);
        // A missing level is reported and skipped, so the other levels are still checked.
        if (!FlxAssets::exists(path)) {
            ADD_FAILURE() << "missing";
            continue;
        }
        const TiledMap map(path);
        EXPECT_EQ(map.tileWidth, 16);
        EXPECT_EQ(map.tileHeight, 16);
        ASSERT_FALSE(map.tilesets.empty());
        EXPECT_EQ(map.tilesets[0].firstGID, 1);
        // -1 marks that no layer has been read yet. The first of the four sets the size that the
        // others must share.
        int width = -1, height = -1;
        for (const char* name : {"back", "mid", "front", "collide"}) {
            const TiledTileLayer* layer = tileLayer(map, name);
            ASSERT_NE(layer, nullptr) << name;
            // The cast comes first so that the product is computed as size_t and compares with
            // size() without mixing signed and unsigned.
            EXPECT_EQ(layer->tileArray.size(), static_cast<size_t>(layer->width) * layer->height);
            if (width < 0) {
                width = layer->width;
                height = layer->height;
            }
            EXPECT_EQ(layer->width, width) << name;
            EXPECT_EQ(layer->height, height) << name;
        }
        // Players are counted over all object layers, wherever in the list they are, and exactly
        // one is wanted: a second one is as wrong as none.
        int players = 0;
        for (const TiledLayer* layer : map.layers) {
            if (layer->type == TiledLayerType::OBJECT) {
                for (const TiledObject& object :
                     static_cast<const TiledObjectLayer*>(layer)->objects) {
                    players += object.type == "player" ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(players, 1);
    }
}

// ---- broken maps: each its own message ----

struct BrokenCase {
    // The file name is relative to the "broken" folder of the fixtures.
    const char* file;
    const char* message;  // what() after "<path>: "
};

class TiledBrokenMap : public ::testing::TestWithParam<BrokenCase> {};

// The whole message is compared, so changing any wording, number or path prefix in the reader's
// errors means changing the table below as well.
TEST_P(TiledBrokenMap, GivesItsOwnError) {
    const std::string path = kDir + "broken/" + GetParam().file;
    try {
        TiledMap map(path);
        // Reached only if the constructor did not throw. FAIL records the failure and returns from
        // the test, so it does not end up in the catch below.
        FAIL() << "no error for " << path;
    } catch (const TiledError& e) {
        EXPECT_EQ(std::string(e.what()), path + ": " + GetParam().message);
        EXPECT_EQ(e.path(), path);
        // It is an AssetError as well, which is what the entry point reports.
        const AssetError& asAsset = e;
        EXPECT_EQ(asAsset.path(), path);
    }
}

// The numbers follow from the limits and the 8 x 4 grid. Its 32 cells of 4 bytes make 128 bytes,
// the most that decompression may give, and 127 bytes is not a multiple of 4. 1001 x 1000 stays
// below 4096 a side but has 1001000 cells, over the 1000000 allowed. Errors inside a layer, chunk
// or object name it, so the place in the file can be found.
INSTANTIATE_TEST_SUITE_P(
    EachFault, TiledBrokenMap,
    ::testing::Values(
        BrokenCase{"does_not_exist.tmx", "cannot open the map (No such file or directory)"},
        BrokenCase{"empty.tmx", "malformed XML at line 1: No document element found"},
        BrokenCase{"malformed.tmx", "malformed XML at line 5: Start-end tags mismatch"},
        BrokenCase{"not_a_map.tmx",
                   "not a TMX map (the root element is <tileset> instead of <map>)"},
        BrokenCase{"isometric.tmx",
                   "orientation \"isometric\" is not supported (only orthogonal maps are)"},
        BrokenCase{"staggered.tmx",
                   "orientation \"staggered\" is not supported (only orthogonal maps are)"},
        BrokenCase{"hexagonal.tmx",
                   "orientation \"hexagonal\" is not supported (only orthogonal maps are)"},
        BrokenCase{"bad_encoding.tmx",
                   "layer \"collide\": encoding \"hex\" is not supported (csv or base64)"},
        BrokenCase{"bad_compression.tmx",
                   "layer \"collide\": compression \"lzma\" is not supported (zlib, gzip or zstd)"},
        BrokenCase{"csv_compressed.tmx",
                   "layer \"collide\": compression \"zlib\" needs base64 encoding"},
        BrokenCase{"bad_base64.tmx",
                   "layer \"collide\": bad base64 data (unexpected '$' at offset 8)"},
        BrokenCase{"bad_zlib.tmx",
                   "layer \"collide\": zlib data does not inflate (incorrect header check)"},
        BrokenCase{"truncated_gzip.tmx", "layer \"collide\": gzip data is truncated"},
        BrokenCase{"bad_zstd.tmx",
                   "layer \"collide\": zstd data does not decompress (Dictionary mismatch)"},
        BrokenCase{"zlib_bomb.tmx",
                   "layer \"collide\": decompressed data is larger than the expected 128 bytes"},
        BrokenCase{"zstd_bomb.tmx",
                   "layer \"collide\": decompressed data is larger than the expected 128 bytes"},
        BrokenCase{"short_base64.tmx", "layer \"collide\": data has 31 cells, expected 32 (8 x 4)"},
        BrokenCase{"odd_bytes.tmx",
                   "layer \"collide\": data has 127 bytes, not a whole number of 4-byte tile IDs"},
        BrokenCase{"short_csv.tmx", "layer \"collide\": data has 31 cells, expected 32 (8 x 4)"},
        BrokenCase{"long_csv.tmx", "layer \"collide\": data has 33 cells, expected 32 (8 x 4)"},
        BrokenCase{"long_xml.tmx", "layer \"collide\": data has 33 cells, expected 32 (8 x 4)"},
        BrokenCase{"csv_letter.tmx",
                   "layer \"collide\": CSV data has an unexpected 'x' at value 21"},
        BrokenCase{"csv_empty_value.tmx",
                   "layer \"collide\": CSV data has an empty value at value 21"},
        BrokenCase{"csv_out_of_range.tmx", "layer \"collide\": CSV value 21 is out of range"},
        BrokenCase{"xml_negative_gid.tmx", "layer \"collide\": attribute gid=\"-1\" is negative"},
        BrokenCase{"huge_map.tmx",
                   "the map is 5000 x 4 tiles, more than allowed (at most 4096 "
                   "tiles a side and 1000000 cells)"},
        BrokenCase{"too_many_map_cells.tmx",
                   "the map is 1001 x 1000 tiles, more than allowed (at "
                   "most 4096 tiles a side and 1000000 cells)"},
        BrokenCase{"huge_layer.tmx",
                   "layer \"collide\": the layer is 2000 x 2000 tiles, more than "
                   "allowed (at most 4096 tiles a side and 1000000 cells)"},
        BrokenCase{"too_many_cells.tmx",
                   "layer \"l17\": the map's tile layers hold more than 16000000 cells together"},
        BrokenCase{"overlapping_chunks.tmx",
                   "layer \"stack\": chunk at (0, 0): the map's tile layers hold more than "
                   "16000000 cells together"},
        BrokenCase{"no_data.tmx", "layer \"collide\": has no <data> element"},
        BrokenCase{"too_many_layers.tmx", "the map holds more than 10000 layers"},
        BrokenCase{"negative_width.tmx", "attribute width=\"-3\" is negative"},
        BrokenCase{"non_numeric.tmx", "attribute tilewidth=\"abc\" is not a whole number"},
        BrokenCase{"bad_color.tmx",
                   "backgroundcolor \"#12345\" is not a colour (#RRGGBB or #AARRGGBB)"},
        BrokenCase{"bad_color_digit.tmx",
                   "backgroundcolor \"#GG3366\" is not a colour (#RRGGBB or #AARRGGBB)"},
        BrokenCase{"object_bad_x.tmx",
                   "layer \"things\": object 7: attribute x=\"1O\" is not a number"},
        BrokenCase{"object_negative_width.tmx",
                   "layer \"things\": object 3: attribute width=\"-16\" is negative"},
        BrokenCase{"chunks_too_far_apart.tmx",
                   "layer \"ground\": the chunks' bounding box is 5004 x 4 tiles, more than "
                   "allowed (at most 4096 tiles a side and 1000000 cells)"},
        BrokenCase{"huge_chunk.tmx",
                   "layer \"ground\": chunk at (0, 0): the chunk is 5000 x 1 tiles, more than "
                   "allowed (at most 4096 tiles a side and 1000000 cells)"},
        BrokenCase{"short_chunk.tmx",
                   "layer \"ground\": chunk at (16, -16): data has 15 cells, expected 16 (4 x 4)"},
        BrokenCase{"deep_groups.tmx", "layer \"g64\": group layers are nested more than 64 deep"},
        BrokenCase{"tileset_no_firstgid.tmx", "tileset \"nofirst\": attribute firstgid is missing"},
        BrokenCase{"external_broken_tsx.tmx",
                   "tileset \"broken_tileset.tsx\": malformed XML: Error parsing start element "
                   "tag"}));

// Only plain files are read: a device or pipe could block or never end.
TEST(TiledMapTest, PathsThatAreNotFilesAreRefused) {
    // The whole text of what() is stored here, path included, unlike the table above.
    struct Case {
        std::string path;
        std::string message;
    };
    // /dev/zero delivers zero bytes without end, so reading it to the end would never finish. The
    // refusal has to come before any reading.
    for (const Case& c : {Case{kDir + "broken", kDir + "broken: is a directory, not a map file"},
                          Case{"/dev/zero", "/dev/zero: is not a regular file"}}) {
        try {
            TiledMap map(c.path);
            // ADD_FAILURE does not leave the test, so the second path is tried even if the first
            // gives no error.
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const TiledError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(TiledMapTest, MessagesNameTheGivenPathAndSurviveHostileNames) {
    // fromString() gets the path only as a label for its messages; the map text is the first
    // argument.
    try {
        TiledMap::fromString(
            "<map orientation=\"orthogonal\" width=\"1\" height=\"1\"><layer name=\"a&#x1b;b\" "
            "width=\"1\" height=\"1\"><data encoding=\"csv\">1,2</data></layer></map>",
            "assets/maps/x.tmx");
        FAIL();
    } catch (const TiledError& e) {
        // The escape character in the layer name is shown as "?", so a name from a file cannot
        // send control codes to a terminal or log.
        EXPECT_STREQ(e.what(),
                     "assets/maps/x.tmx: layer \"a?b\": data has 2 cells, expected 1 "
                     "(1 x 1)");
        EXPECT_TRUE(e.inLayer());
        // layer() gives the name as it was read, for comparing with the map. The literal is in two
        // pieces because in "\x1bb" the last b would be taken as another hex digit.
        EXPECT_EQ(e.layer(),
                  "a\x1b"
                  "b");
    }
}

// ---- the decoding primitives ----

TEST(TiledDataTest, Base64DecodesWithAndWithoutPadding) {
    // Both columns are C strings, which is enough because none of the decoded results contains a
    // zero byte.
    struct Case {
        const char* text;
        const char* bytes;
    };
    // Each character carries 6 bits. Four make 3 bytes, while "TWE" has 18 bits, giving 2 bytes
    // with 2 bits left over, so the padding can be missing. Spaces, tabs and line breaks between
    // characters are skipped.
    for (const Case& c : {Case{"TWFu", "Man"}, Case{"TWE=", "Ma"}, Case{"TWE", "Ma"},
                          Case{"TQ==", "M"}, Case{" T W\nF u\r\t", "Man"}, Case{"", ""}}) {
        std::string out, error;
        ASSERT_TRUE(TiledData::decodeBase64(c.text, out, &error)) << c.text << ": " << error;
        EXPECT_EQ(out, c.bytes);
    }
    // A single character has only 6 bits, too few for a byte. Padding may be left out but not
    // written with the wrong count, and nothing may follow it. The "-" of the URL alphabet and
    // control characters are refused, not skipped.
    for (const char* bad : {"T", "TQ=", "TQ===", "TQ==TQ==", "TW-u", "TWFu\x01"}) {
        std::string out, error;
        EXPECT_FALSE(TiledData::decodeBase64(bad, out, &error)) << bad;
        EXPECT_NE(error.find("bad base64 data"), std::string::npos) << error;
    }
}

// The limit is the exact size the caller expects. Output of that size is accepted, and one byte
// more is an error, not a shortened result.
TEST(TiledDataTest, DecompressStopsAtTheLimit) {
    std::string packed, error, out;
    // zlib of 16 zero bytes.
    ASSERT_TRUE(TiledData::decodeBase64("eJxjYEAFAAAQAAE=", packed, &error)) << error;
    EXPECT_TRUE(TiledData::decompress(TiledData::Compression::ZLIB, packed, 16, out, &error));
    // Built with a count because a literal of zero bytes would be taken as an empty string.
    EXPECT_EQ(out, std::string(16, '\0'));
    EXPECT_FALSE(TiledData::decompress(TiledData::Compression::ZLIB, packed, 15, out, &error));
    EXPECT_EQ(error, "decompressed data is larger than the expected 15 bytes");
    // Empty input is an error for both formats and not a valid empty result, since even empty data
    // has a header when compressed.
    EXPECT_FALSE(TiledData::decompress(TiledData::Compression::ZLIB, "", 16, out, &error));
    EXPECT_EQ(error, "zlib data is truncated");
    EXPECT_FALSE(TiledData::decompress(TiledData::Compression::ZSTD, "", 16, out, &error));
    EXPECT_EQ(error, "zstd data is truncated");
}

// The leading # is optional and the digits may be lower case. Six digits get full alpha, so
// "#ffffff" becomes 0xFFFFFFFF, and eight are taken as they are.
TEST(TiledMapTest, ColourParsing) {
    uint32_t argb = 1;
    EXPECT_TRUE(TiledMap::parseColor("#ffffff", &argb));
    EXPECT_EQ(argb, 0xFFFFFFFFu);
    EXPECT_TRUE(TiledMap::parseColor("00000000", &argb));
    EXPECT_EQ(argb, 0u);
    // The three-digit short form known from CSS is not accepted.
    EXPECT_FALSE(TiledMap::parseColor("#fff", &argb));
    EXPECT_FALSE(TiledMap::parseColor("", &argb));
    // "-12345" has the right length of six, so a check of the length alone would let it through;
    // each character has to be a hex digit.
    EXPECT_FALSE(TiledMap::parseColor("#-12345", &argb));
}

}  // namespace
