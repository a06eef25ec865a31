// The bitmap cache: one decoded image per path, shared; clear errors for unusable files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/system/FlxAssets.h"
#include "support/SpriteWorld.h"

using flixel::FlxG;

namespace {

class BitmapCacheTest : public SpriteWorld {
  protected:
    void SetUp() override {
        SpriteWorld::SetUp();
        folder_ = std::filesystem::path(KORVESSA_BUILD_DIR) / "test-output" / "bitmap";
        std::filesystem::create_directories(folder_);
    }
    std::string file(const std::string& name) const { return (folder_ / name).string(); }

  private:
    std::filesystem::path folder_;
};

TEST_F(BitmapCacheTest, AFileIsDecodedOnceAndShared) {
    const std::string path = file("two_by_two.png");
    platform::Image image(2, 2, true, 0xFF00FF00);
    image.setPixel(1, 1, 0xFFFF0000);
    std::string error;
    ASSERT_TRUE(image.savePng(path, &error)) << error;
    flixel::FlxGraphic* first = FlxG::bitmap.fromFile(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->key(), path);
    EXPECT_EQ(first->bitmap(), image);
    // Deleting the file proves the second load comes from the cache.
    std::filesystem::remove(path);
    EXPECT_EQ(FlxG::bitmap.fromFile(path), first);
    flixel::FlxSprite a(0, 0, path), b(0, 0, path);
    EXPECT_EQ(a.graphic(), first);
    EXPECT_EQ(b.graphic(), first);
    EXPECT_EQ(FlxG::bitmap.size(), 1u);
}

// The start-up check hands over the pictures it decoded: loading the file then takes the kept
// picture instead of decoding again, until the file changes or the cache is cleared for good.
TEST_F(BitmapCacheTest, AKeptDecodedPictureStandsInForItsFileUntilTheFileChanges) {
    const std::string path = file("kept.png");
    const platform::Image onDisk(3, 2, true, 0xFF00FF00);
    std::string error;
    ASSERT_TRUE(onDisk.savePng(path, &error)) << error;
    // Not what the file holds, so that the test can tell which one a load gave.
    platform::Image kept(3, 2, true, 0xFF0000FF);
    FlxG::bitmap.keepDecoded(path, kept);
    EXPECT_EQ(FlxG::bitmap.fromFile(path)->bitmap(), kept);
    // Handed over, not copied: the cached graphic reads the kept pixels themselves.
    EXPECT_TRUE(FlxG::bitmap.fromFile(path)->bitmap().sharesPixels(kept));

    // A state switch drops the cached graphic, not the kept picture.
    FlxG::bitmap.clearNonPersistent();
    EXPECT_EQ(FlxG::bitmap.fromFile(path)->bitmap(), kept);

    // The file is written again: it is read afresh.
    FlxG::bitmap.clearNonPersistent();
    const platform::Image rewritten(4, 4, true, 0xFFFF0000);
    ASSERT_TRUE(rewritten.savePng(path, &error)) << error;
    EXPECT_EQ(FlxG::bitmap.fromFile(path)->bitmap(), rewritten);

    // Cleared for good: kept pictures go too.
    FlxG::bitmap.keepDecoded(path, kept);
    FlxG::bitmap.clearAll();
    EXPECT_EQ(FlxG::bitmap.fromFile(path)->bitmap(), rewritten);

    // A file that is not there keeps nothing.
    FlxG::bitmap.clearAll();
    FlxG::bitmap.keepDecoded(file("never_written.png"), kept);
    EXPECT_THROW(FlxG::bitmap.fromFile(file("never_written.png")), flixel::AssetError);
}

// Copying a rectangle between images keeps only what lies inside both: the source's rows and
// columns outside it are skipped, and so are the destination's. Drawn on a 4 x 3 image from a
// 3 x 3 one whose pixels are a..i in reading order; '.' is the destination as it was.
TEST(ImageCopyPixels, KeepsWhatLiesInsideBothImages) {
    struct Case {
        const char* name;
        int sx, sy, w, h, dx, dy;
        const char* expected;  // the destination's rows, top to bottom
    };
    const Case cases[] = {
        {"inside", 0, 0, 2, 2, 1, 0, ".ab./.de./...."},
        {"off the destination's right and bottom", 0, 0, 3, 3, 2, 1, "..../..ab/..de"},
        {"off its left and top", 1, 1, 2, 2, -1, -1, "i.../..../...."},
        {"from before the source's corner", -1, -1, 3, 3, 0, 0, "..../.ab./.de."},
        {"past the source's far side", 2, 2, 3, 3, 0, 0, "i.../..../...."},
        {"nowhere inside", 0, 0, 2, 2, 4, 0, "..../..../...."},
        {"no width", 0, 0, -2, 2, 0, 0, "..../..../...."},
    };
    platform::Image source(3, 3);
    for (int i = 0; i < 9; ++i) {
        source.setPixel(i % 3, i / 3, 0xFF000000u | static_cast<uint32_t>('a' + i));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Image image(4, 3, true, 0xFF000000u | '.');
        image.copyPixels(source, c.sx, c.sy, c.w, c.h, c.dx, c.dy);
        std::string rows;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                rows += static_cast<char>(image.getPixel(x, y) & 0xFF);
            }
            rows += y < 2 ? "/" : "";
        }
        EXPECT_EQ(rows, c.expected);
    }
}

// A copy of an image reads the same pixels as the original until either is written to; then the
// one written to has pixels of its own and the other is as it was, whichever way it was written.
TEST(ImageCopies, ShareTheirPixelsUntilOneIsWrittenTo) {
    struct Case {
        const char* name;
        void (*write)(platform::Image&);
    };
    const Case cases[] = {
        {"setPixel", [](platform::Image& i) { i.setPixel(1, 0, 0xFF123456); }},
        {"fillRect", [](platform::Image& i) { i.fillRect(0, 1, 2, 1, 0xFF654321); }},
        {"copyPixels",
         [](platform::Image& i) {
             i.copyPixels(platform::Image(1, 1, true, 0xFFABCDEF), 0, 0, 1, 1, 2, 1);
         }},
        {"data", [](platform::Image& i) { i.data()[0] = 0xFF0000FF; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Image original(3, 2, true, 0xFF00FF00);
        original.setPixel(2, 1, 0xFFFF0000);
        const platform::Image before = original;
        for (const bool writeTheCopy : {true, false}) {
            platform::Image a = original;
            platform::Image copy = a;
            EXPECT_TRUE(copy.sharesPixels(a));
            EXPECT_EQ(copy, a);
            c.write(writeTheCopy ? copy : a);
            const platform::Image& written = writeTheCopy ? copy : a;
            const platform::Image& other = writeTheCopy ? a : copy;
            EXPECT_FALSE(written.sharesPixels(other));
            EXPECT_NE(written, other);
            EXPECT_EQ(other, before);
            EXPECT_EQ(original, before);
        }
        // Written alone, an image keeps its own pixels (no copy).
        platform::Image alone(3, 2, true, 0xFF00FF00);
        const uint32_t* pixels = alone.data();
        c.write(alone);
        EXPECT_EQ(alone.data(), pixels);
    }
}

TEST_F(BitmapCacheTest, MissingAndBrokenFilesAreAssetErrorsNamingThePath) {
    const std::string missing = file("not_there.png");
    const std::string broken = file("broken.png");
    std::ofstream(broken) << "this is not a picture";
    for (const std::string& path : {missing, broken}) {
        try {
            FlxG::bitmap.fromFile(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const flixel::AssetError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
            EXPECT_FALSE(e.reason().empty());
        }
        EXPECT_FALSE(FlxG::bitmap.checkCache(path)) << "nothing cached for a failure";
        flixel::FlxSprite s;
        EXPECT_THROW(s.loadGraphic(path, true, 16, 16), flixel::AssetError);
    }
}

TEST_F(BitmapCacheTest, AddKeepsExistingKeysUnlessUniqueAndPersistSurvivesClearing) {
    flixel::FlxGraphic* a = FlxG::bitmap.add(platform::Image(1, 1), false, "shared");
    EXPECT_EQ(FlxG::bitmap.add(platform::Image(5, 5), false, "shared"), a);
    EXPECT_EQ(a->width(), 1);
    flixel::FlxGraphic* u = FlxG::bitmap.add(platform::Image(5, 5), true, "shared");
    EXPECT_NE(u, a);
    EXPECT_NE(u->key(), "shared");
    EXPECT_EQ(FlxG::bitmap.get(u->key()), u);
    flixel::FlxGraphic* anonymous = FlxG::bitmap.add(platform::Image(2, 2));
    flixel::FlxGraphic* anonymous2 = FlxG::bitmap.add(platform::Image(2, 2));
    EXPECT_NE(anonymous->key(), anonymous2->key());
    a->persist = true;
    FlxG::bitmap.clearNonPersistent();
    EXPECT_EQ(FlxG::bitmap.get("shared"), a);
    EXPECT_EQ(FlxG::bitmap.size(), 1u);
    FlxG::bitmap.remove("shared");
    EXPECT_EQ(FlxG::bitmap.get("shared"), nullptr);
}

TEST_F(BitmapCacheTest, TexturesComeFromTheCurrentRendererAndCanBeReleased) {
    flixel::FlxGraphic* g = FlxG::bitmap.create(3, 3, 0xFFFFFFFF);
    platform::Texture* t = g->texture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(g->texture(), t) << "made once";
    FlxG::bitmap.releaseTextures();
    EXPECT_NE(g->texture(), nullptr) << "made again on demand";
    platform::Renderer* saved = FlxG::renderer;
    FlxG::renderer = nullptr;
    EXPECT_EQ(g->texture(), nullptr);
    FlxG::renderer = saved;
}

}  // namespace
