// The shipped pictures and level maps: every image has the frame layout its sprite loads, and every
// level obeys the rules the level loader and the level design rely on. The loader's own rules are
// checked by the game itself (`korvessa --check-map`); the conventions of the shipped files (their
// size, encoding, sheet and art sizes) by one function here, shown to catch each fault on a small
// broken map before it passes the real levels.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/level/MapRules.h"
#include "platform/Image.h"
#include "support/RunGame.h"

namespace {

const std::string kAssets = std::string(KORVESSA_SOURCE_DIR) + "/assets/";
const std::string kFixtures = std::string(KORVESSA_FIXTURES) + "/assets/";

platform::Image loadImage(const std::string& relative) {
    std::string error;
    std::optional<platform::Image> image = platform::Image::load(kAssets + relative, &error);
    if (!image) {
        ADD_FAILURE() << relative << ": " << error;
        return platform::Image();
    }
    return *image;
}

uint32_t alpha(uint32_t argb) {
    return argb >> 24;
}

bool frameHasInk(const platform::Image& image, int fx, int fw, int fh) {
    for (int y = 0; y < fh; ++y) {
        for (int x = fx * fw; x < (fx + 1) * fw; ++x) {
            if (alpha(image.getPixel(x, y)) != 0) {
                return true;
            }
        }
    }
    return false;
}

bool framesEqual(const platform::Image& image, int a, int b, int fw, int fh) {
    for (int y = 0; y < fh; ++y) {
        for (int x = 0; x < fw; ++x) {
            if (image.getPixel(a * fw + x, y) != image.getPixel(b * fw + x, y)) {
                return false;
            }
        }
    }
    return true;
}

// ------------------------------------------------------------------------------------ pictures

// Strips of equal frames, numbered left to right, as the sprites load them.
struct Strip {
    const char* path;
    int frameWidth;
    int frameHeight;
    int frames;  // exact count the animations use
};

const Strip kStrips[] = {
    {"images/player.png", 14, 30, 17},   {"images/enemy.png", 14, 30, 8},
    {"images/crank.png", 16, 16, 4},     {"images/crown.png", 16, 32, 5},
    {"images/win_arrow.png", 11, 11, 6}, {"images/horse.png", 44, 32, 3},
    {"images/tree.png", 48, 64, 4},      {"images/torch.png", 16, 16, 4},
    {"images/painting.png", 48, 32, 8},  {"images/drawbridge.png", 16, 96, 1},
    {"images/cursor.png", 15, 15, 1},    {"images/menu.png", 640, 480, 1},
    {"images/level.png", 640, 480, 1},   {"images/help.png", 640, 480, 1},
};

TEST(AssetImages, StripsHaveTheFrameLayoutTheirSpritesLoad) {
    for (const Strip& s : kStrips) {
        SCOPED_TRACE(s.path);
        platform::Image image = loadImage(s.path);
        EXPECT_EQ(image.width(), s.frameWidth * s.frames);
        EXPECT_EQ(image.height(), s.frameHeight);
        for (int f = 0; f < s.frames; ++f) {
            EXPECT_TRUE(frameHasInk(image, f, s.frameWidth, s.frameHeight)) << "frame " << f;
        }
    }
}

// Single pictures whose size is free within limits the game code relies on.
TEST(AssetImages, FreeSizedPicturesMeetTheirLimits) {
    platform::Image arrow = loadImage("images/arrow.png");
    // the hitbox trims 7 + 6 columns and 1 + 1 rows
    EXPECT_GT(arrow.width(), 13);
    EXPECT_GT(arrow.height(), 2);
    EXPECT_EQ(loadImage("images/mountains.png").width(), 640);
    for (const char* path :
         {"images/bow_arm.png", "images/sword_arm.png", "images/door.png", "images/throne.png",
          "images/cloud.png", "images/arrow_fire.png", "images/curtain.png", "images/rack.png"}) {
        SCOPED_TRACE(path);
        platform::Image image = loadImage(path);
        EXPECT_FALSE(image.empty());
        EXPECT_TRUE(frameHasInk(image, 0, image.width(), image.height()));
    }
    // the bow turns about its centre at the archer's corner + (3, 2): keep it over his 14 x 30 body
    platform::Image bow = loadImage("images/bow_arm.png");
    EXPECT_LE(bow.width(), 16);
    EXPECT_LE(bow.height(), 28);
}

TEST(AssetImages, ArrowsPointRight) {
    // the nose (the rightmost inked column) is a single pixel; the fletching at the left is wider
    platform::Image arrow = loadImage("images/arrow.png");
    auto inkIn = [&](int x) {
        int n = 0;
        for (int y = 0; y < arrow.height(); ++y) {
            n += alpha(arrow.getPixel(x, y)) != 0;
        }
        return n;
    };
    int right = arrow.width() - 1;
    while (right > 0 && inkIn(right) == 0) {
        --right;
    }
    EXPECT_EQ(inkIn(right), 1);
    EXPECT_GT(inkIn(0) + inkIn(1), 2);
}

TEST(AssetImages, CursorCentreIsOpaqueAndCornersClear) {
    platform::Image cursor = loadImage("images/cursor.png");
    EXPECT_EQ(alpha(cursor.getPixel(7, 7)), 0xFFu);
    for (auto [x, y] : {std::pair{0, 0}, {14, 0}, {0, 14}, {14, 14}}) {
        EXPECT_EQ(alpha(cursor.getPixel(x, y)), 0u) << x << "," << y;
    }
}

TEST(AssetImages, MountainsJoinSideBySide) {
    platform::Image m = loadImage("images/mountains.png");
    int differing = 0;
    for (int y = 0; y < m.height(); ++y) {
        differing += m.getPixel(0, y) != m.getPixel(m.width() - 1, y);
    }
    EXPECT_EQ(differing, 0);
    // transparent sky above, solid range at the bottom
    EXPECT_EQ(alpha(m.getPixel(320, 0)), 0u);
    EXPECT_EQ(alpha(m.getPixel(320, m.height() - 1)), 0xFFu);
}

TEST(AssetImages, TitleArtLetsTheArrowShowerThroughItsSky) {
    platform::Image menu = loadImage("images/menu.png");
    int clear = 0;
    int total = 0;
    for (int y = 0; y < 240; y += 4) {
        for (int x = 0; x < 640; x += 4) {
            clear += alpha(menu.getPixel(x, y)) == 0;
            ++total;
        }
    }
    EXPECT_GT(clear * 2, total) << "most of the upper half should be transparent";
}

TEST(AssetImages, AnimationsChangeBetweenFrames) {
    struct Pair {
        const char* path;
        int fw, fh, a, b;
    };
    // walk steps, the crown taken, the portrait's eyes shut, the horse's head down, the bird moving
    const Pair pairs[] = {
        {"images/player.png", 14, 30, 0, 2},    {"images/player.png", 14, 30, 4, 16},
        {"images/enemy.png", 14, 30, 0, 2},     {"images/crown.png", 16, 32, 0, 4},
        {"images/crown.png", 16, 32, 0, 1},     {"images/painting.png", 48, 32, 0, 7},
        {"images/horse.png", 44, 32, 0, 1},     {"images/tree.png", 48, 64, 0, 2},
        {"images/torch.png", 16, 16, 0, 1},     {"images/crank.png", 16, 16, 0, 1},
        {"images/win_arrow.png", 11, 11, 0, 5},
    };
    for (const Pair& p : pairs) {
        platform::Image image = loadImage(p.path);
        EXPECT_FALSE(framesEqual(image, p.a, p.b, p.fw, p.fh))
            << p.path << " frames " << p.a << " and " << p.b;
    }
}

TEST(AssetImages, TheWinPointersGoldSitsInsideADarkRim) {
    // The pointer turns over the gold throne, the sky and the stone: every light pixel is closed
    // in by opaque ones all round, and the pixels at the picture's outer edge are dark.
    platform::Image pointer = loadImage("images/win_arrow.png");
    auto lightness = [](uint32_t argb) {
        return (((argb >> 16) & 0xFF) * 3 + ((argb >> 8) & 0xFF) * 6 + (argb & 0xFF)) / 10;
    };
    const int size = 11;
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        auto at = [&](int x, int y) -> std::optional<uint32_t> {
            if (x < 0 || y < 0 || x >= size || y >= size ||
                alpha(pointer.getPixel(f * size + x, y)) == 0) {
                return std::nullopt;
            }
            return pointer.getPixel(f * size + x, y);
        };
        int light = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const std::optional<uint32_t> p = at(x, y);
                if (!p) {
                    continue;
                }
                const bool edge = !at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1);
                if (edge) {
                    EXPECT_LT(lightness(*p), 80u) << "edge pixel " << x << "," << y;
                }
                if (lightness(*p) >= 120) {
                    ++light;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            EXPECT_TRUE(at(x + dx, y + dy))
                                << "gold at " << x << "," << y << " touches the outside";
                        }
                    }
                }
            }
        }
        EXPECT_GT(light, 20) << "the arrow itself is gold, not all rim";
    }
}

TEST(AssetImages, EachLevelsPictureOnTheLevelSelectShowsThatLevelsSky) {
    // The pictures' places on level.png: each 160 x 120, just above its level's "Enter" button.
    struct Picture {
        int level, x, y;
    };
    const Picture pictures[] = {{1, 135, 96}, {2, 360, 96}, {3, 245, 304}};
    platform::Image select = loadImage("images/level.png");
    for (const Picture& p : pictures) {
        SCOPED_TRACE("level " + std::to_string(p.level));
        pugi::xml_document doc;
        const std::string map = kAssets + "maps/level" + std::to_string(p.level) + "/level" +
                                std::to_string(p.level) + "_map.tmx";
        ASSERT_TRUE(doc.load_file(map.c_str()));
        const std::string sky = doc.child("map").attribute("backgroundcolor").as_string();
        ASSERT_EQ(sky.size(), 7u);
        const uint32_t colour =
            0xFF000000u | static_cast<uint32_t>(std::stoul(sky.substr(1), nullptr, 16));
        int same = 0;
        for (int y = p.y; y < p.y + 120; ++y) {
            for (int x = p.x; x < p.x + 160; ++x) {
                same += select.getPixel(x, y) == colour;
            }
        }
        EXPECT_GT(same, 160 * 120 / 20) << "too little of " << sky << " in the picture";
    }
}

TEST(AssetImages, GuardAndArcherLookDifferent) {
    platform::Image player = loadImage("images/player.png");
    platform::Image enemy = loadImage("images/enemy.png");
    // idle frame 4 of each: count differing pixels
    int differing = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 14; ++x) {
            differing += player.getPixel(4 * 14 + x, y) != enemy.getPixel(4 * 14 + x, y);
        }
    }
    EXPECT_GT(differing, 100);
}

// ------------------------------------------------------------------------------------ maps

std::set<std::string> mapClasses() {
    std::set<std::string> types;
    for (const MapObjectRule& rule : MapRules::objects()) {
        types.insert(std::string(rule.type));
    }
    return types;
}

struct MapObject {
    std::string type;
    int x = 0, y = 0, w = 0, h = 0;
};

struct LevelMap {
    int width = 0, height = 0;
    std::map<std::string, std::vector<int>> layers;
    std::vector<MapObject> objects;
    int tileCount = 0;
    bool solid(int col, int row) const {
        const std::vector<int>& c = layers.at("collide");
        if (col < 0 || row < 0 || col >= width || row >= height) {
            return true;  // the world's edge stops everything
        }
        return c[static_cast<size_t>(row * width + col)] != 0;
    }
};

// Reads one level and returns every convention of the shipped levels it breaks (the game's own
// rules are the checker's); `sheetPng` is the tile sheet name the map must name, `sheet` its
// picture.
std::vector<std::string> checkLevel(const std::string& path, const std::string& sheetPng,
                                    const platform::Image& sheet, LevelMap* out) {
    std::vector<std::string> bad;
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    if (!parsed) {
        bad.push_back(std::string("unreadable: ") + parsed.description());
        return bad;
    }
    pugi::xml_node map = doc.child("map");
    LevelMap level;
    level.width = map.attribute("width").as_int();
    level.height = map.attribute("height").as_int();
    if (std::string(map.attribute("orientation").as_string()) != "orthogonal") {
        bad.push_back("not orthogonal");
    }
    std::string bg = map.attribute("backgroundcolor").as_string();
    if (bg.size() != 7 || bg[0] != '#') {
        bad.push_back("no background colour");
    }
    if (level.width < 40 || level.height < 30) {
        bad.push_back("smaller than 40 x 30 tiles");
    }
    // exactly one tileset, first gid 1, naming the level's sheet with its true size
    std::vector<pugi::xml_node> tilesets;
    for (pugi::xml_node ts : map.children("tileset")) {
        tilesets.push_back(ts);
    }
    if (tilesets.size() != 1) {
        bad.push_back("needs exactly one tileset");
    } else {
        pugi::xml_node ts = tilesets[0];
        pugi::xml_node image = ts.child("image");
        if (std::string(image.attribute("source").as_string()) != sheetPng) {
            bad.push_back("tileset names the wrong sheet");
        }
        int columns = sheet.width() / 16;
        level.tileCount = columns * (sheet.height() / 16);
        if (image.attribute("width").as_int() != sheet.width() ||
            image.attribute("height").as_int() != sheet.height() ||
            ts.attribute("columns").as_int() != columns ||
            ts.attribute("tilecount").as_int() != level.tileCount) {
            bad.push_back("tileset size does not match the sheet");
        }
    }
    // the four named tile layers, once each, of the map's size
    std::map<std::string, int> seen;
    for (pugi::xml_node layer : map.children("layer")) {
        std::string name = layer.attribute("name").as_string();
        ++seen[name];
        if (layer.attribute("width").as_int() != level.width ||
            layer.attribute("height").as_int() != level.height) {
            bad.push_back("layer " + name + " is not the map's size");
        }
        pugi::xml_node data = layer.child("data");
        if (std::string(data.attribute("encoding").as_string()) != "csv") {
            bad.push_back("layer " + name + " is not csv");
            continue;
        }
        std::string text = data.text().as_string();
        std::replace(text.begin(), text.end(), ',', ' ');
        std::istringstream in(text);
        std::vector<int> values;
        for (int v; in >> v;) {
            values.push_back(v);
        }
        if (values.size() != static_cast<size_t>(level.width * level.height)) {
            bad.push_back("layer " + name + " holds the wrong number of tiles");
            continue;
        }
        level.layers[name] = values;
    }
    for (const char* name : {"back", "mid", "front", "collide"}) {
        if (seen[name] != 1) {
            bad.push_back(std::string("layer ") + name + " must be there exactly once");
        }
    }
    for (pugi::xml_node group : map.children("objectgroup")) {
        for (pugi::xml_node o : group.children("object")) {
            MapObject m{o.attribute("type").as_string(), o.attribute("x").as_int(),
                        o.attribute("y").as_int(), o.attribute("width").as_int(),
                        o.attribute("height").as_int()};
            level.objects.push_back(m);
        }
    }
    for (const MapObject& m : level.objects) {
        if (m.type == "player" && (m.w != 44 || m.h != 32)) {
            bad.push_back("the player's zone is not 44 x 32");
        }
        if (m.type == "drawBridge" && (m.w != 16 || m.h != 96)) {
            bad.push_back("the drawbridge is not 16 x 96");
        }
    }
    if (out != nullptr) {
        *out = level;
    }
    return bad;
}

// Where a guard's feet are: its body stands the map rules' lift above its object.
int guardFeet(const MapObject& m) {
    const MapObjectRule* guard = MapRules::find("enemy");
    return m.y - static_cast<int>(guard->lift) + static_cast<int>(guard->bodyHeight);
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& p : v) {
        s += "\n  " + p;
    }
    return s;
}

platform::Image sheetFor(int n) {
    std::string rel =
        "maps/level" + std::to_string(n) + "/level" + std::to_string(n) + "_tiles.png";
    return loadImage(rel);
}

std::string mapPath(int n) {
    return kAssets + "maps/level" + std::to_string(n) + "/level" + std::to_string(n) + "_map.tmx";
}

TEST(AssetMaps, TheCheckerCatchesEachFaultOfABrokenMap) {
    platform::Image sheet = sheetFor(1);
    std::vector<std::string> bad =
        checkLevel(kFixtures + "broken_map.tmx", "level1_tiles.png", sheet, nullptr);
    const std::vector<std::string> expected = {
        "smaller than 40 x 30 tiles",
        "layer mid is not the map's size",
        "layer back must be there exactly once",
        "layer mid must be there exactly once",
        "the drawbridge is not 16 x 96",
    };
    for (const std::string& e : expected) {
        EXPECT_NE(std::find(bad.begin(), bad.end(), e), bad.end()) << "missed: " << e;
    }
    EXPECT_EQ(bad.size(), expected.size()) << joined(bad);
    // The game will not play it either: its checker names the file and the first fault its
    // reader meets.
    const GameRunResult checked = checkMapWithGame(kFixtures + "broken_map.tmx");
    EXPECT_EQ(checked.exitCode, 1) << checked.output;
    EXPECT_EQ(checked.output.rfind("korvessa: error: " + kFixtures + "broken_map.tmx: ", 0), 0u)
        << checked.output;
}

TEST(AssetMaps, ShippedLevelsKeepTheLoaderRules) {
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        std::string sheetName = "level" + std::to_string(n) + "_tiles.png";
        std::vector<std::string> bad = checkLevel(mapPath(n), sheetName, sheetFor(n), nullptr);
        EXPECT_TRUE(bad.empty()) << joined(bad);
        const GameRunResult checked = checkMapWithGame(mapPath(n));
        EXPECT_EQ(checked.exitCode, 0) << checked.output;
        EXPECT_EQ(checked.output, mapPath(n) + ": ok\n");
    }
}

TEST(AssetMaps, EveryObjectTypeAppearsAcrossTheLevels) {
    std::set<std::string> used;
    for (int n = 1; n <= 3; ++n) {
        LevelMap level;
        checkLevel(mapPath(n), "level" + std::to_string(n) + "_tiles.png", sheetFor(n), &level);
        for (const MapObject& m : level.objects) {
            used.insert(m.type);
        }
    }
    EXPECT_EQ(used, mapClasses());
}

// The placement rules the level design depends on, in tiles of the collide layer.
TEST(AssetMaps, ObjectsStandWhereTheGameExpectsThem) {
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        LevelMap lv;
        checkLevel(mapPath(n), "level" + std::to_string(n) + "_tiles.png", sheetFor(n), &lv);
        ASSERT_FALSE(lv.layers["collide"].empty());
        // closed on the left, right and bottom
        for (int r = 0; r < lv.height; ++r) {
            EXPECT_TRUE(lv.solid(0, r) && lv.solid(lv.width - 1, r)) << "side open at row " << r;
        }
        for (int c = 0; c < lv.width; ++c) {
            EXPECT_TRUE(lv.solid(c, lv.height - 1)) << "bottom open at column " << c;
        }
        for (const MapObject& m : lv.objects) {
            SCOPED_TRACE(m.type + " at " + std::to_string(m.x) + "," + std::to_string(m.y));
            if (m.type == "player" || m.type == "crown" || m.type == "door" || m.type == "tree" ||
                m.type == "throne") {
                // bottom edge on a floor, in free space
                EXPECT_EQ((m.y + m.h) % 16, 0);
                EXPECT_TRUE(lv.solid(m.x / 16, (m.y + m.h) / 16));
                EXPECT_FALSE(lv.solid(m.x / 16, (m.y + m.h) / 16 - 1));
            }
            if (m.type == "enemy") {
                // shown above the object by its lift: the feet land on the floor
                const int feet = guardFeet(m);
                EXPECT_EQ(feet % 16, 0);
                EXPECT_TRUE(lv.solid(m.x / 16, feet / 16));
                EXPECT_FALSE(lv.solid(m.x / 16, feet / 16 - 1));
            }
            if (m.type == "ladder") {
                // the foot on a floor; the top one tile above an upper floor beside the ladder
                int col = m.x / 16;
                EXPECT_TRUE(lv.solid(col, (m.y + m.h) / 16));
                int upper = (m.y + 16) / 16;
                EXPECT_FALSE(lv.solid(col, upper));
                EXPECT_TRUE(lv.solid(col - 1, upper) || lv.solid(col + 1, upper));
                EXPECT_FALSE(lv.solid(col - 1, upper - 1) && lv.solid(col + 1, upper - 1));
            }
            if (m.type == "drawBridge") {
                // upright on its foot; flat it covers (x - 80, y + 80, 96, 16) level with both
                // banks
                int row = (m.y + 80) / 16;
                EXPECT_EQ((m.y + 80) % 16, 0);
                EXPECT_EQ(m.x % 16, 0);
                EXPECT_TRUE(lv.solid((m.x - 96) / 16, row)) << "no left bank at x - 80";
                for (int c = (m.x - 80) / 16; c <= m.x / 16; ++c) {
                    EXPECT_FALSE(lv.solid(c, row)) << "moat blocked at column " << c;
                }
                EXPECT_TRUE(lv.solid(m.x / 16 + 1, row)) << "no right bank";
                EXPECT_FALSE(lv.solid(m.x / 16, row + 1)) << "the bridge's foot must hang free";
            }
            if (m.type == "crank") {
                // arrows pass through the crank: it must hang in open space, not inside a wall
                EXPECT_FALSE(lv.solid(m.x / 16, m.y / 16));
                EXPECT_EQ(m.w, 16);
                EXPECT_EQ(m.h, 16);
            }
        }
    }
}

// Guards never jump and notice the archer only within 50 px, so each one must be reachable by a
// shot along open floor: at least 150 px of walkable floor, two tiles high, on one side of it.
TEST(AssetMaps, EveryGuardCanBeShotFromAfar) {
    for (int n = 1; n <= 3; ++n) {
        LevelMap lv;
        checkLevel(mapPath(n), "level" + std::to_string(n) + "_tiles.png", sheetFor(n), &lv);
        ASSERT_FALSE(lv.layers["collide"].empty());
        for (const MapObject& m : lv.objects) {
            if (m.type != "enemy") {
                continue;
            }
            int col = m.x / 16;
            int floor = guardFeet(m) / 16;
            auto open = [&](int c) {
                return lv.solid(c, floor) && !lv.solid(c, floor - 1) && !lv.solid(c, floor - 2);
            };
            int best = 0;
            for (int step : {-1, 1}) {
                int run = 0;
                for (int c = col + step; open(c); c += step) {
                    ++run;
                }
                best = std::max(best, run);
            }
            EXPECT_GE(best * 16, 150) << "level " << n << ": guard at " << m.x << "," << m.y;
        }
    }
}

double luminance(uint32_t argb) {
    return 0.299 * ((argb >> 16) & 0xFF) + 0.587 * ((argb >> 8) & 0xFF) + 0.114 * (argb & 0xFF);
}

// Mean brightness of the opaque pixels of every tile a layer uses, weighted by use.
double layerBrightness(const LevelMap& lv, const std::string& layer, const platform::Image& sheet) {
    int columns = sheet.width() / 16;
    double sum = 0;
    long n = 0;
    for (int v : lv.layers.at(layer)) {
        if (v == 0) {
            continue;
        }
        int tx = (v - 1) % columns * 16;
        int ty = (v - 1) / columns * 16;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                uint32_t p = sheet.getPixel(tx + x, ty + y);
                if (alpha(p) != 0) {
                    sum += luminance(p);
                    ++n;
                }
            }
        }
    }
    return n ? sum / n : 0;
}

TEST(AssetMaps, BackgroundTilesAreDarkerThanSolidOnes) {
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        platform::Image sheet = sheetFor(n);
        LevelMap lv;
        checkLevel(mapPath(n), "level" + std::to_string(n) + "_tiles.png", sheet, &lv);
        double back = layerBrightness(lv, "back", sheet);
        double solid = layerBrightness(lv, "collide", sheet);
        EXPECT_GT(back, 0);
        EXPECT_LT(back * 1.5, solid) << "back " << back << " against solid " << solid;
    }
}

}  // namespace
