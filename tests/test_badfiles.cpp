// Damaged data files, judged the way start-up judges them: each shipped file cut short, cut on a
// frame or chunk boundary, or damaged inside, is refused with its path and the reason, and the
// intact file passes. (tests/scripts/bad_files.sh runs the same damage through the executable.)
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "flixel/sound/FlxMp3Info.h"
#include "flixel/system/FlxAssets.h"
#include "game/run/StartupCheck.h"

namespace {

// Reads a file through FlxAssets. A failed read is recorded with ADD_FAILURE, which unlike ASSERT
// works in a function that returns a value, and gives an empty string, so a caller that needs the
// bytes has to test for that.
std::string shipped(const std::string& path) {
    std::string why;
    std::optional<std::string> data = flixel::FlxAssets::readFile(path, &why);
    if (!data) {
        ADD_FAILURE() << path << ": " << why;
        return {};
    }
    return *data;
}

// One row of the table below. The damage function gets the intact bytes and returns a changed
// copy, which must differ from them or the test stops.
struct Damage {
    const char* name;
    const char* path;
    std::function<std::string(const std::string&)> damage;
    const char* reason;  // what the message must say after "<path>: "
};

// GoogleTest finds this by the argument's type and prints the row's name in its messages instead
// of the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const Damage& d) {
    return out << d.name;
}

// Where the PNG's first IDAT chunk's data starts.
size_t firstIdatData(const std::string& png) {
    // A PNG chunk is length, type, data, CRC, so the data begins right after the four type
    // letters. Without an IDAT the result is 0.
    const size_t at = png.find("IDAT");
    return at == std::string::npos ? 0 : at + 4;
}

class DamagedFile : public testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, IsRefusedWithItsPathAndWhy) {
    const Damage& d = GetParam();
    const std::string intact = shipped(d.path);
    // The damage functions need real bytes: on an empty string size() - 12 would wrap round and
    // t[16] would lie past the end.
    ASSERT_FALSE(intact.empty());
    // The intact file has to pass first, so that the refusal below can only come from the damage.
    EXPECT_NO_THROW(StartupCheck::checkData(d.path, intact));
    const std::string broken = d.damage(intact);
    ASSERT_NE(broken, intact);
    try {
        StartupCheck::checkData(d.path, broken);
        ADD_FAILURE() << d.name << ": accepted";
    } catch (const flixel::AssetError& e) {
        EXPECT_EQ(e.path(), d.path);
        // A substring match: "truncated" is enough where the row doesn't pin down the chunk.
        EXPECT_NE(e.reason().find(d.reason), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
    }
}

// The cuts follow the PNG layout. The last 12 bytes are the IEND chunk: length 4, type 4, no data,
// CRC 4. 8 + 25 + 6 keeps the signature, the whole IHDR chunk (4 + 4 + 13 + 4) and 6 of the next
// chunk header's 8 bytes.
const Damage kDamage[] = {
    {"PngCutInHalf", "assets/images/player.png",
     [](const std::string& s) { return s.substr(0, s.size() / 2); }, "truncated: the IDAT chunk"},
    {"PngWithoutItsEnd", "assets/images/menu.png",
     [](const std::string& s) { return s.substr(0, s.size() - 12); },
     "truncated: the file ends before its IEND chunk"},
    {"PngCutInsideAChunkHeader", "assets/images/crown.png",
     [](const std::string& s) { return s.substr(0, 8 + 25 + 6); }, "truncated"},
    {"PngPixelDataDamaged", "assets/images/tree.png",
     [](const std::string& s) {
         std::string t = s;
         // XOR with a nonzero value is sure to change the byte. The chunk's length and stored CRC
         // stay as they were, so the CRC no longer fits the data.
         t[firstIdatData(s) + 5] = static_cast<char>(t[firstIdatData(s) + 5] ^ 0x5A);
         return t;
     },
     "damaged: the IDAT chunk"},
    {"PngHeaderDamaged", "assets/images/horse.png",
     [](const std::string& s) {
         std::string t = s;
         // Signature 8, length 4 and type 4 put IHDR's data at 16. The width is big-endian, so
         // this bit alters it by 16777216.
         t[16] = static_cast<char>(t[16] ^ 0x01);  // the width, inside IHDR
         return t;
     },
     "damaged: the IHDR chunk"},
    {"Mp3CutInHalf", "assets/sounds/bell.mp3",
     [](const std::string& s) { return s.substr(0, s.size() / 2); }, "truncated"},
    {"Mp3CutOneByteAfterHalf", "assets/sounds/bell.mp3",
     [](const std::string& s) { return s.substr(0, s.size() / 2 + 1); }, "truncated"},
    {"Mp3CutAtThreeQuarters", "assets/sounds/music.mp3",
     [](const std::string& s) { return s.substr(0, s.size() * 3 / 4); }, "truncated"},
    {"Mp3MissingItsLastByte", "assets/sounds/win.mp3",
     [](const std::string& s) { return s.substr(0, s.size() - 1); }, "truncated"},
    {"Mp3OnlyItsTagFrame", "assets/sounds/enemy_hey.mp3",
     [](const std::string& s) { return s.substr(0, 600); }, "cannot decode sound"},
    {"MapCutInHalf", "assets/maps/level2/level2_map.tmx",
     [](const std::string& s) { return s.substr(0, s.size() / 2); }, "not well-formed XML"},
    {"EmptyImage", "assets/images/cursor.png", [](const std::string&) { return std::string(); },
     "file is empty"},
};

INSTANTIATE_TEST_SUITE_P(EachDamage, DamagedFile, testing::ValuesIn(kDamage),
                         [](const testing::TestParamInfo<Damage>& p) {
                             // These become test names, so each must be unique and made of
                             // letters, digits or underscores.
                             return std::string(p.param.name);
                         });

TEST(Mp3Truncation, EveryShippedSoundIsWholeAndEveryHalfIsNot) {
    for (const char* path :
         {"assets/sounds/arrow_hit.mp3", "assets/sounds/bell.mp3", "assets/sounds/bow_release.mp3",
          "assets/sounds/bridge.mp3", "assets/sounds/crown_get.mp3", "assets/sounds/enemy_hey.mp3",
          "assets/sounds/menu.mp3", "assets/sounds/music.mp3", "assets/sounds/tobb_saying1.mp3",
          "assets/sounds/win.mp3"}) {
        const std::string data = shipped(path);
        std::string why;
        const std::optional<flixel::FlxMp3Info> whole =
            flixel::FlxMp3Info::parse(data.data(), data.size(), &why);
        ASSERT_TRUE(whole) << path << ": " << why;
        EXPECT_FALSE(whole->truncated) << path;
        // The same buffer with a smaller size. A cut sound still parses; the loss shows in the
        // truncated flag, not in an empty result.
        const std::optional<flixel::FlxMp3Info> half =
            flixel::FlxMp3Info::parse(data.data(), data.size() / 2, &why);
        ASSERT_TRUE(half) << path << ": " << why;
        EXPECT_TRUE(half->truncated) << path;
        // What is left still plays: the half is shorter, not broken.
        EXPECT_LT(half->frames, whole->frames) << path;
        EXPECT_GT(half->frames, 0) << path;
    }
}

}  // namespace
