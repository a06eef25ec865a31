#pragma once
#include "flixel/FlxSprite.h"
#include "flixel/group/FlxGroup.h"

namespace flixel {

// A sprite that carries child sprites placed relative to its own position: add() moves the child
// by the group's position, moving the group moves the children, and visible/alpha apply to all.
template <typename T = FlxSprite>
class FlxTypedSpriteGroup : public FlxSprite {
  public:
    FlxTypedSpriteGroup(double atX = 0, double atY = 0, int maxSize = 0)
        : FlxSprite(atX, atY), group(maxSize) {
        flixelType = FlxType::SPRITEGROUP;
    }

    FlxTypedGroup<T> group;

    T* add(T* sprite) {
        if (sprite == nullptr) {
            return nullptr;
        }
        sprite->x += x;
        sprite->y += y;
        return group.add(sprite);
    }
    T* remove(T* sprite, bool splice = false) {
        if (group.remove(sprite, splice) != nullptr) {
            sprite->x -= x;
            sprite->y -= y;
        }
        return sprite;
    }
    const std::vector<T*>& members() const { return group.members; }
    int length() const { return group.length(); }

    void setPosition(double px = 0, double py = 0) override {
        const double dx = px - x;
        const double dy = py - y;
        group.forEach([&](T* m) {
            m->x += dx;
            m->y += dy;
        });
        x = px;
        y = py;
    }
    FlxGroupBase* spriteGroupMembers() override { return &group; }
    void update(double elapsed) override { group.update(elapsed); }
    void draw() override { group.draw(); }
    void kill() override {
        group.kill();
        FlxBasic::kill();
    }
    void revive() override {
        group.forEach([](T* m) { m->revive(); });
        FlxBasic::revive();
    }
};

using FlxSpriteGroup = FlxTypedSpriteGroup<FlxSprite>;

}  // namespace flixel
