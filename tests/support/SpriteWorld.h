#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/system/FlxGraphic.h"
#include "flixel/tile/FlxTilemap.h"
#include "flixel/util/FlxTimer.h"
#include "platform/Image.h"
#include "platform/Renderer.h"

// The framework's sprite world without a game: an offscreen 640 x 480 renderer behind
// FlxG::renderer, a full-screen FlxG::camera, world bounds of 640 x 480 at the origin and a fixed
// 1/60 s step. Everything is put back in TearDown, so tests never leak into each other.
class SpriteWorld : public ::testing::Test {
  protected:
    static constexpr double DT = 1.0 / 60.0;

    void SetUp() override {
        std::string error;
        renderer_ = platform::Renderer::createOffscreen(640, 480, &error);
        ASSERT_TRUE(renderer_) << error;
        flixel::FlxG::renderer = renderer_.get();
        camera_ = std::make_unique<flixel::FlxCamera>(0, 0, 640, 480);
        flixel::FlxG::camera = camera_.get();
        flixel::FlxG::worldBounds = flixel::FlxRect(0, 0, 640, 480);
        flixel::FlxG::elapsed = DT;
    }

    void TearDown() override {
        flixel::FlxG::timers.clear();
        flixel::FlxG::bitmap.clearAll();  // textures go while their renderer lives
        flixel::FlxG::camera = nullptr;
        flixel::FlxG::renderer = nullptr;
        camera_.reset();
        renderer_.reset();
        flixel::FlxG::worldBounds = flixel::FlxRect(-10, -10, 660, 500);
    }

    flixel::FlxCamera& camera() { return *camera_; }
    platform::Renderer& renderer() { return *renderer_; }

    // Registers a made-up image in the bitmap cache under `key`, so that loadGraphic(key) and
    // loadMapFromArray(..., key, ...) find it without touching the disk.
    static void addImage(const std::string& key, const platform::Image& image) {
        flixel::FlxG::bitmap.add(image, false, key);
    }
    // An image of columns x rows frames of fw x fh, frame k filled with colours[k] (left to right,
    // top to bottom).
    static platform::Image frameSheet(int columns, int rows, int fw, int fh,
                                      const std::vector<uint32_t>& colours) {
        platform::Image image(columns * fw, rows * fh, true, 0);
        for (int k = 0; k < columns * rows && k < static_cast<int>(colours.size()); ++k) {
            image.fillRect((k % columns) * fw, (k / columns) * fh, fw, fh, colours[k]);
        }
        return image;
    }
    // A tile sheet of solid 16 x 16 tiles in the given colours, registered as `key`.
    static void addTileSheet(const std::string& key, const std::vector<uint32_t>& colours) {
        addImage(key, frameSheet(static_cast<int>(colours.size()), 1, 16, 16, colours));
    }
    // A tilemap of 16 x 16 tiles from rows of text: '#' is tile 1 (solid), anything else empty.
    static std::unique_ptr<flixel::FlxTilemap> mapFromText(const std::vector<std::string>& rows) {
        addTileSheet("sprites-test/tiles.png", {0xFF808080});
        std::vector<int> values;
        const int w = rows.empty() ? 0 : static_cast<int>(rows[0].size());
        for (const std::string& row : rows) {
            for (char c : row) {
                values.push_back(c == '#' ? 1 : 0);
            }
        }
        auto map = std::make_unique<flixel::FlxTilemap>();
        map->loadMapFromArray(values, w, static_cast<int>(rows.size()), "sprites-test/tiles.png",
                              16, 16, flixel::FlxTilemapAutoTiling::OFF, 1, 1, 1);
        return map;
    }

  private:
    std::unique_ptr<platform::Renderer> renderer_;
    std::unique_ptr<flixel::FlxCamera> camera_;
};
