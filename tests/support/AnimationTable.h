#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "flixel/FlxSprite.h"
#include "flixel/animation/FlxAnimation.h"

// One row of a sprite's animation sheet: the name the code plays, the sheet frames in order, the
// rate and whether it loops.
struct AnimationRow {
    std::string name;
    std::vector<int> frames;
    double frameRate;
    bool looped;
};

// Checks every listed animation of `sprite` against its row, and that the sheet it was cut from
// has every frame the rows name. Each row is played with force, so the sprite is left on the last
// row's first frame.
inline void expectAnimations(flixel::FlxSprite& sprite, std::initializer_list<AnimationRow> rows) {
    for (const AnimationRow& row : rows) {
        ASSERT_TRUE(sprite.animation.exists(row.name)) << row.name;
        sprite.animation.play(row.name, true);
        const flixel::FlxAnimation* anim = sprite.animation.curAnim();
        ASSERT_NE(anim, nullptr) << row.name;
        EXPECT_EQ(anim->name, row.name);
        EXPECT_EQ(anim->frames, row.frames) << row.name;
        EXPECT_DOUBLE_EQ(anim->frameRate, row.frameRate) << row.name;
        EXPECT_EQ(anim->looped, row.looped) << row.name;
        for (int f : row.frames) {
            EXPECT_LT(f, sprite.numFrames()) << row.name << ": the sheet has no frame " << f;
        }
    }
}
