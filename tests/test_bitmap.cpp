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
