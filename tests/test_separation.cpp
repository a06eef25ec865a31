// Separating two boxes works the same along x and along y: every case below is run on both
// axes, the second time with the boxes turned a quarter (x for y, left/right for up/down).
#include <gtest/gtest.h>

#include <string>

#include "flixel/FlxObject.h"

using flixel::FlxObject;
namespace Dir = flixel::FlxDirection;

namespace {

// Along the tested axis: where each box is now and was at the start of the step, and its speed.
// Both boxes are 10 long; across the axis they sit at 0, still, 10 wide.
struct Case {
    const char* name;
    double a, aLast, va;
    double b, bLast, vb;
    bool aImmovable, bImmovable;
    double aElasticity;
    bool bOpenBehind;  // b lets things in through its side facing the negative way
    // Expected:
    bool separated;
    double aAfter, bAfter, vaAfter, vbAfter;
    bool aAhead;  // a touched on its positive-way side (b on the other); else the reverse
};

const Case kCases[] = {
    // a moved +4 and overlaps b by 2; both movable: 1 each way, equal masses meet at the mean.
    {"both movable", 0, -4, 240, 8, 8, 0, false, false, 0, false, true, -1, 9, 120, 120, true},
    // b immovable: a takes the whole 2 back and stops dead.
    {"into a wall", 0, -4, 240, 8, 8, 0, false, true, 0, false, true, -2, 8, 0, 0, true},
    // ... or bounces off it by its elasticity.
    {"bouncing", 0, -4, 240, 8, 8, 0, false, true, 0.5, false, true, -2, 8, -120, 0, true},
    // b moved -4 into an immovable a: b is pushed back the 2 and stopped.
    {"wall hit from behind", 0, 0, 0, 8, 12, -240, true, false, 0, false, true, 0, 10, 0, 0, true},
    // a moved -4 into b from the positive side: the other branch, shared -1 / +1.
    {"moving the negative way", 8, 12, -240, 0, 0, 0, false, false, 0, false, true, 9, -1, -120,
     -120, false},
    // Overlap 9 is deeper than 4 of motion plus the bias of 4 explains: left alone.
    {"too deep", 0, -4, 240, 1, 1, 0, false, false, 0, false, false, 0, 1, 240, 0, true},
    // b's side facing a lets things through.
    {"open side", 0, -4, 240, 8, 8, 0, false, false, 0, true, false, 0, 8, 240, 0, true},
    // Both immovable: nothing to push.
    {"both immovable", 0, -4, 240, 8, 8, 0, true, true, 0, false, false, 0, 8, 240, 0, true},
};

struct Axis {
    bool vertical;
    int ahead, behind;
};

void place(FlxObject& o, const Axis& axis, double at, double last, double v) {
    (axis.vertical ? o.y : o.x) = at;
    (axis.vertical ? o.last.y : o.last.x) = last;
    (axis.vertical ? o.last.x : o.last.y) = 0;
    (axis.vertical ? o.velocity.y : o.velocity.x) = v;
}

TEST(Separation, SameRulesAlongBothAxes) {
    const Axis axes[] = {{false, Dir::RIGHT, Dir::LEFT}, {true, Dir::DOWN, Dir::UP}};
    for (const Axis& axis : axes) {
        for (const Case& c : kCases) {
            const std::string where = std::string(c.name) + (axis.vertical ? " on y" : " on x");
            FlxObject a(0, 0, 10, 10);
            FlxObject b(0, 0, 10, 10);
            place(a, axis, c.a, c.aLast, c.va);
            place(b, axis, c.b, c.bLast, c.vb);
            a.immovable = c.aImmovable;
            b.immovable = c.bImmovable;
            a.elasticity = c.aElasticity;
            if (c.bOpenBehind) {
                b.allowCollisions = Dir::ANY & ~axis.behind;
            }
            const bool separated =
                axis.vertical ? FlxObject::separateY(&a, &b) : FlxObject::separateX(&a, &b);
            EXPECT_EQ(separated, c.separated) << where;
            const auto along = [&](const FlxObject& o) { return axis.vertical ? o.y : o.x; };
            const auto across = [&](const FlxObject& o) { return axis.vertical ? o.x : o.y; };
            const auto speed = [&](const FlxObject& o) {
                return axis.vertical ? o.velocity.y : o.velocity.x;
            };
            EXPECT_DOUBLE_EQ(along(a), c.aAfter) << where;
            EXPECT_DOUBLE_EQ(along(b), c.bAfter) << where;
            EXPECT_DOUBLE_EQ(speed(a), c.vaAfter) << where;
            EXPECT_DOUBLE_EQ(speed(b), c.vbAfter) << where;
            EXPECT_EQ(across(a), 0.0) << where;
            EXPECT_EQ(across(b), 0.0) << where;
            EXPECT_EQ(a.velocity.x * a.velocity.y, 0.0) << where << ": the other axis untouched";
            if (c.separated) {
                EXPECT_EQ(a.touching, c.aAhead ? axis.ahead : axis.behind) << where;
                EXPECT_EQ(b.touching, c.aAhead ? axis.behind : axis.ahead) << where;
            } else {
                EXPECT_EQ(a.touching, Dir::NONE) << where;
                EXPECT_EQ(b.touching, Dir::NONE) << where;
            }
        }
    }
}

}  // namespace
