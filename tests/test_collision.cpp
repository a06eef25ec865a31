// FlxG::overlap / FlxG::collide between objects and groups, and box separation.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/FlxObject.h"
#include "flixel/FlxSprite.h"
#include "flixel/FlxState.h"
#include "flixel/group/FlxGroup.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/math/FlxRandom.h"
#include "support/SpriteWorld.h"

using flixel::FlxBasic;
using flixel::FlxG;
using flixel::FlxObject;
using flixel::FlxTypedGroup;
namespace Dir = flixel::FlxDirection;

namespace {

using Pair = std::pair<FlxObject*, FlxObject*>;

class CollisionTest : public SpriteWorld {
  protected:
    // Every pair notified by one overlap call, in call order.
    static std::vector<Pair> pairs(FlxBasic* a, FlxBasic* b, bool* result = nullptr) {
        // Only overlap() is used, which separates nothing, so the bodies stay where they are and
        // the same set can be queried again.
        std::vector<Pair> out;
        const bool r =
            FlxG::overlap(a, b, [&](FlxObject* p, FlxObject* q) { out.emplace_back(p, q); });
        if (result != nullptr) {
            *result = r;
        }
        return out;
    }
};

// --- separation -------------------------------------------------------------------------------

struct Approach {
    const char* name;
    double x, y, vx, vy;
    int bodySide, wallSide;  // touching flags expected on each
};

class ImmovableTest : public CollisionTest, public ::testing::WithParamInterface<Approach> {};

TEST_P(ImmovableTest, StopsTheBodyWithExactlyZeroSpeedAndNeverMoves) {
    const Approach c = GetParam();
    // Both argument orders are tried, since the outcome must not depend on the side the immovable
    // body is passed on.
    for (bool wallFirst : {false, true}) {
        FlxObject wall(200, 200, 32, 32);
        wall.immovable = true;
        FlxObject body(c.x, c.y, 10, 10);
        body.velocity.set(c.vx, c.vy);
        bool met = false;
        // Stops at the first contact, before another update could change the speeds and touching
        // flags read below.
        for (int i = 0; i < 120 && !met; ++i) {
            body.update(DT);
            wall.update(DT);
            met = wallFirst ? FlxG::collide(&wall, &body) : FlxG::collide(&body, &wall);
        }
        ASSERT_TRUE(met) << c.name;
        EXPECT_EQ(wall.x, 200.0);
        EXPECT_EQ(wall.y, 200.0);
        // Boxes that share an edge do not overlap, so this holds for a body set flush against the
        // wall.
        EXPECT_FALSE(body.getHitbox().overlaps(wall.getHitbox())) << c.name;
        EXPECT_EQ(body.touching, c.bodySide) << c.name;
        EXPECT_EQ(wall.touching, c.wallSide) << c.name;
        // A contact stops one axis and leaves the other: the drifting body lands with its 20 px/s
        // sideways speed intact.
        if (c.bodySide & Dir::WALL) {
            EXPECT_EQ(body.velocity.x, 0.0) << c.name;
            EXPECT_EQ(body.velocity.y, c.vy) << c.name;
        } else {
            EXPECT_EQ(body.velocity.y, 0.0) << c.name;
            EXPECT_EQ(body.velocity.x, c.vx) << c.name;
        }
    }
}

// The drifting body falls 140 px at about 8.3 px a frame and moves some 6 px sideways meanwhile,
// which keeps it above the wall's top, x 200 to 232.
INSTANTIATE_TEST_SUITE_P(
    Sides, ImmovableTest,
    ::testing::Values(Approach{"from_left", 100, 210, 300, 0, Dir::RIGHT, Dir::LEFT},
                      Approach{"from_right", 300, 210, -300, 0, Dir::LEFT, Dir::RIGHT},
                      Approach{"from_above", 210, 100, 0, 300, Dir::DOWN, Dir::UP},
                      Approach{"from_below", 210, 300, 0, -300, Dir::UP, Dir::DOWN},
                      Approach{"fast_arrow", 20, 215, 600, 0, Dir::RIGHT, Dir::LEFT},
                      Approach{"falling_and_drifting", 212, 50, 20, 500, Dir::DOWN, Dir::UP}),
    [](const ::testing::TestParamInfo<Approach>& p) { return std::string(p.param.name); });

TEST_F(CollisionTest, AThinImmovableWallStopsAFastSmallBody) {
    // 600 px/s is 10 px a frame, more than the wall is thick: the swept box still finds it.
    FlxObject wall(100, 0, 4, 200);
    wall.immovable = true;
    for (double speed : {600.0, -600.0}) {
        FlxObject arrow(speed > 0 ? 40 : 160, 100, 3, 1);
        arrow.velocity.x = speed;
        for (int i = 0; i < 30; ++i) {
            arrow.update(DT);
            FlxG::collide(&arrow, &wall);
        }
        EXPECT_EQ(arrow.velocity.x, 0.0);
        // Flush with the near face: 100 - 3 = 97 coming from the left, 100 + 4 = 104 from the
        // right. The loop runs on after the contact, so the arrow also has to stay there.
        EXPECT_DOUBLE_EQ(arrow.x, speed > 0 ? 97.0 : 104.0);
    }
}

TEST_F(CollisionTest, TwoMovablesPushApartAndShareTheirMomentum) {
    struct Case {
        // The common speed is (massA * va + massB * vb) / (massA + massB), for instance (1 * 100 +
        // 3 * 0) / 4 = 25.
        double massA, massB, va, vb, expected;
    } cases[] = {
        {1, 1, 100, -100, 0},  // head on, equal: both stop
        {1, 3, 100, 0, 25},    // a light body pushing a heavy one
        {2, 2, 50, -40, 5},
    };
    for (const Case& c : cases) {
        FlxObject a(100, 0, 20, 20);
        FlxObject b(125, 0, 20, 20);
        a.mass = c.massA;
        b.mass = c.massB;
        a.velocity.x = c.va;
        b.velocity.x = c.vb;
        a.update(0.1);  // moves a by va/10, b by vb/10: they overlap now
        b.update(0.1);
        const double overlapBefore = a.x + a.width - b.x;
        ASSERT_GT(overlapBefore, 0);
        // The overlap is split in half whatever the masses, so the midpoint stays. With masses 1
        // and 3 the bodies overlap by 130 - 125 = 5 px and move 2.5 px each.
        const double centre = (a.x + b.x) / 2;
        ASSERT_TRUE(FlxG::collide(&a, &b));
        EXPECT_DOUBLE_EQ(a.x + a.width, b.x) << "touching, no longer overlapping";
        EXPECT_DOUBLE_EQ((a.x + b.x) / 2, centre) << "the overlap is shared";
        EXPECT_DOUBLE_EQ(a.velocity.x, c.expected);
        EXPECT_DOUBLE_EQ(b.velocity.x, c.expected);
        EXPECT_TRUE(a.isTouching(Dir::RIGHT));
        EXPECT_TRUE(b.isTouching(Dir::LEFT));
    }
}

TEST_F(CollisionTest, NothingSeparatesWhenBothAreImmovableOrASideIsClosed) {
    FlxObject a(0, 0, 20, 20);
    FlxObject b(25, 0, 20, 20);
    // One update moves a by 10 px, so its right edge comes to 30, which is 5 px into b.
    a.velocity.x = 600;
    a.update(DT);
    a.immovable = b.immovable = true;
    EXPECT_FALSE(FlxG::collide(&a, &b));
    a.immovable = b.immovable = false;
    b.allowCollisions = Dir::RIGHT | Dir::UP | Dir::DOWN;  // its left side lets things in
    EXPECT_FALSE(FlxG::collide(&a, &b));
    // The refused calls moved nothing. No update runs in between, so the last call meets the same
    // overlap and separates it, which shows that the flags alone held it back.
    EXPECT_EQ(a.x, 10.0);
    b.allowCollisions = Dir::ANY;
    EXPECT_TRUE(FlxG::collide(&a, &b));
}

// --- overlap semantics ------------------------------------------------------------------------

TEST_F(CollisionTest, CallbackPairsComeInArgumentOrder) {
    // All four boxes overlap one another, so the lists below test order alone: the first
    // argument's members form the outer loop, the second's the inner one.
    FlxObject a1(0, 0, 50, 50), a2(10, 10, 50, 50), b1(20, 20, 50, 50), b2(30, 30, 50, 50);
    FlxTypedGroup<FlxObject> ga, gb;
    ga.add(&a1);
    ga.add(&a2);
    gb.add(&b1);
    gb.add(&b2);
    bool result = false;
    EXPECT_EQ(pairs(&ga, &gb, &result),
              (std::vector<Pair>{{&a1, &b1}, {&a1, &b2}, {&a2, &b1}, {&a2, &b2}}));
    EXPECT_TRUE(result);
    EXPECT_EQ(pairs(&gb, &ga), (std::vector<Pair>{{&b1, &a1}, {&b1, &a2}, {&b2, &a1}, {&b2, &a2}}));
    EXPECT_EQ(pairs(&a2, &gb), (std::vector<Pair>{{&a2, &b1}, {&a2, &b2}}));
    EXPECT_EQ(pairs(&gb, &a2), (std::vector<Pair>{{&b1, &a2}, {&b2, &a2}}));
}

TEST_F(CollisionTest, NonExistentObjectsAndGroupsAreSkipped) {
    FlxObject a(0, 0, 50, 50), b(10, 10, 50, 50), c(20, 20, 50, 50), d(30, 30, 50, 50);
    // A group of FlxBasic can hold groups as well as objects. The nested group's members come
    // where it stands in the list, here after b.
    FlxTypedGroup<FlxBasic> outer, inner;
    outer.add(&b);
    outer.add(&inner);
    inner.add(&c);
    inner.add(&d);
    EXPECT_EQ(pairs(&a, &outer), (std::vector<Pair>{{&a, &b}, {&a, &c}, {&a, &d}}));
    c.exists = false;
    EXPECT_EQ(pairs(&a, &outer), (std::vector<Pair>{{&a, &b}, {&a, &d}}));
    inner.exists = false;  // d exists, but its group does not
    EXPECT_EQ(pairs(&a, &outer), (std::vector<Pair>{{&a, &b}}));
    // kill() clears exists, and the nested group is still switched off, so no pair is left and
    // overlap() returns false.
    b.kill();
    bool result = true;
    EXPECT_TRUE(pairs(&a, &outer, &result).empty());
    EXPECT_FALSE(result);
    // The outer group's own flag hides its members even though they all exist again.
    outer.exists = false;
    inner.exists = true;
    c.exists = true;
    b.revive();
    EXPECT_TRUE(pairs(&a, &outer).empty());
    a.exists = false;
    EXPECT_TRUE(pairs(&a, &inner).empty());
}

TEST_F(CollisionTest, OnlyObjectsInsideTheWorldBoundsMeet) {
    FlxG::worldBounds.set(0, 0, 100, 100);
    struct Case {
        double x, y;
        bool meets;
    } cases[] = {
        {40, 40, true},     // inside
        {95, 95, true},     // partly inside
        {100, 40, false},   // touching the right edge from outside
        {-20, 40, false},   // wholly left of it
        {40, -100, false},  // far above
    };
    // In each case the two boxes overlap by 15 px both ways, so the bounds alone decide. At x 100
    // b starts at 95 and reaches inside, but a only touches the edge: both have to be inside for a
    // meeting.
    for (const Case& c : cases) {
        FlxObject a(c.x, c.y, 20, 20);
        FlxObject b(c.x - 5, c.y - 5, 20, 20);
        EXPECT_EQ(FlxG::overlap(&a, &b), c.meets) << c.x << "," << c.y;
    }
}

TEST_F(CollisionTest, AnObjectNeverMeetsItselfAndEachPairOfOneGroupComesOnce) {
    FlxObject a(0, 0, 50, 50), b(10, 10, 50, 50), c(20, 20, 50, 50);
    EXPECT_FALSE(FlxG::overlap(&a, &a));
    FlxTypedGroup<FlxObject> g;
    g.add(&a);
    g.add(&b);
    g.add(&c);
    // The same group on both sides gives each unordered pair once, in member order, and a null
    // second argument means the same.
    EXPECT_EQ(pairs(&g, &g), (std::vector<Pair>{{&a, &b}, {&a, &c}, {&b, &c}}));
    EXPECT_EQ(pairs(&g, nullptr), (std::vector<Pair>{{&a, &b}, {&a, &c}, {&b, &c}}));
    // A group that holds an object on both sides never pairs it with itself.
    FlxTypedGroup<FlxObject> h;
    h.add(&b);
    EXPECT_EQ(pairs(&h, &g), (std::vector<Pair>{{&b, &a}, {&b, &c}}));
}

TEST_F(CollisionTest, NullFirstArgumentMeansTheCurrentState) {
    flixel::FlxState state;
    FlxObject a(0, 0, 20, 20), b(10, 10, 20, 20), far(300, 300, 5, 5);
    state.add(&a);
    state.add(&b);
    state.add(&far);
    // The previous state is put back before anything is checked, because the local one is
    // destroyed when the test ends.
    flixel::FlxState* saved = FlxG::state;
    FlxG::state = &state;
    const std::vector<Pair> got = pairs(nullptr, nullptr);
    FlxG::state = saved;
    EXPECT_EQ(got, (std::vector<Pair>{{&a, &b}}));
}

TEST_F(CollisionTest, SpriteGroupMembersTakePart) {
    flixel::FlxSpriteGroup crowd(100, 100);
    flixel::FlxSprite s1(0, 0), s2(200, 200);
    s1.setSize(10, 10);
    s2.setSize(10, 10);
    crowd.add(&s1);  // placed at the group's position: (100, 100)
    crowd.add(&s2);  // (300, 300)
    FlxObject probe(105, 105, 4, 4);
    EXPECT_EQ(pairs(&probe, &crowd), (std::vector<Pair>{{&probe, &s1}}));
    // Moving the group by 200 carries its members along: s1 goes from 100 to 300 and s2 from 300
    // to 500. The probe, still at 105, then meets neither.
    crowd.setPosition(300, 300);  // s1 now at (300, 300)
    EXPECT_TRUE(pairs(&probe, &crowd).empty());
    EXPECT_TRUE(probe.overlaps(&crowd) == false);
    probe.setPosition(305, 305);
    EXPECT_TRUE(probe.overlaps(&crowd));
}

TEST_F(CollisionTest, AProcessCallbackCanVetoAPair) {
    FlxObject a(0, 0, 20, 20), b(10, 10, 20, 20), c(5, 5, 20, 20);
    FlxTypedGroup<FlxObject> g;
    g.add(&b);
    g.add(&c);
    std::vector<Pair> notified;
    // The second callback decides before the first is called, so the pair with b is not notified.
    // One accepted pair is enough for a true result; with every pair vetoed, as in the last check,
    // it is false although the boxes overlap.
    const bool any = FlxG::overlap(
        &a, &g, [&](FlxObject* p, FlxObject* q) { notified.emplace_back(p, q); },
        [&](FlxObject*, FlxObject* q) { return q == &c; });
    EXPECT_TRUE(any);
    EXPECT_EQ(notified, (std::vector<Pair>{{&a, &c}}));
    EXPECT_FALSE(FlxG::overlap(&a, &g, {}, [](FlxObject*, FlxObject*) { return false; }));
}

TEST_F(CollisionTest, TouchingEdgesAreNoOverlap) {
    FlxObject a(0, 0, 10, 10);
    // Edges count as outside: at x 10 the boxes share a border and do not hit, at 9.99 they do.
    // FlxG::overlap() and the object's own overlaps() must agree on this.
    const struct {
        double x, y;
        bool hit;
    } cases[] = {
        {10, 0, false}, {9.99, 0, true}, {0, 10, false}, {-10, -10, false}, {-9.5, -9.5, true}};
    for (const auto& c : cases) {
        FlxObject b(c.x, c.y, 10, 10);
        EXPECT_EQ(FlxG::overlap(&a, &b), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(a.overlaps(&b), c.hit);
    }
}

TEST_F(CollisionTest, CallbacksThatKillObjectsEndTheirRemainingPairs) {
    FlxObject a(0, 0, 50, 50), b(10, 10, 50, 50), c(20, 20, 50, 50);
    FlxTypedGroup<FlxObject> g;
    g.add(&b);
    g.add(&c);
    std::vector<Pair> seen;
    FlxG::overlap(&a, &g, [&](FlxObject* p, FlxObject* q) {
        seen.emplace_back(p, q);
        // The first object overlaps c too, but it no longer exists after its first pair, so
        // existence has to be looked at again before each callback and not just when the members
        // are gathered.
        p->kill();
    });
    EXPECT_EQ(seen, (std::vector<Pair>{{&a, &b}}));
}

// --- the broad phase --------------------------------------------------------------------------

TEST_F(CollisionTest, GridBroadPhaseFindsExactlyTheOverlappingPairsInOrder) {
    // Wide enough for every box on the right and below. Positions start at -100, so some boxes can
    // lie wholly outside at the left or top and must be left out.
    FlxG::worldBounds.set(0, 0, 2000, 2000);
    // The fixed seed gives the same boxes in each run, so a failure can be repeated.
    flixel::FlxRandom random(77);
    std::vector<std::unique_ptr<FlxObject>> owned;
    FlxTypedGroup<FlxObject> ga, gb;
    auto make = [&](FlxTypedGroup<FlxObject>& g, int n) {
        for (int i = 0; i < n; ++i) {
            // About one box in twenty may be up to 300 wide instead of 30, which mixes long boxes
            // in among the small ones.
            const double w = random.floating(2, random.boolean(5) ? 300 : 30);
            owned.push_back(std::make_unique<FlxObject>(random.floating(-100, 1200),
                                                        random.floating(-100, 1200), w,
                                                        random.floating(2, 30)));
            // The groups hold plain pointers. Growing the vector moves the unique_ptrs and not the
            // objects, so these pointers stay valid while owned lives.
            g.add(owned.back().get());
        }
    };
    make(ga, 400);
    make(gb, 500);
    // The reference tests each pair in turn, in member order. The broad phase has to give the same
    // list, order included, and not merely the same set.
    std::vector<Pair> expected;
    for (FlxObject* p : ga.members) {
        for (FlxObject* q : gb.members) {
            const bool inside = p->getHitbox().overlaps(FlxG::worldBounds) &&
                                q->getHitbox().overlaps(FlxG::worldBounds);
            if (inside && p->getHitbox().overlaps(q->getHitbox())) {
                expected.emplace_back(p, q);
            }
        }
    }
    // Makes sure that the comparison has something to compare: two empty lists would be equal as
    // well.
    ASSERT_GT(expected.size(), 50u);
    EXPECT_EQ(pairs(&ga, &gb), expected);

    std::vector<Pair> expectedSelf;
    for (size_t i = 0; i < gb.members.size(); ++i) {
        // Starting at i + 1 leaves out an object with itself and the mirrored pairs, as a group
        // tested against itself should.
        for (size_t j = i + 1; j < gb.members.size(); ++j) {
            FlxObject* p = gb.members[i];
            FlxObject* q = gb.members[j];
            if (p->getHitbox().overlaps(FlxG::worldBounds) &&
                q->getHitbox().overlaps(FlxG::worldBounds) &&
                p->getHitbox().overlaps(q->getHitbox())) {
                expectedSelf.emplace_back(p, q);
            }
        }
    }
    EXPECT_EQ(pairs(&gb, &gb), expectedSelf);
}

TEST_F(CollisionTest, GroupsCollideWithATilemap) {
    auto map = mapFromText({
        "..........",
        "..........",
        "..........",
        "##########",
    });
    std::vector<std::unique_ptr<FlxObject>> owned;
    FlxTypedGroup<FlxObject> bodies;
    for (int i = 0; i < 5; ++i) {
        owned.push_back(std::make_unique<FlxObject>(i * 30.0, i * 3.0, 14, 14));
        owned.back()->acceleration.y = 627.2;
        bodies.add(owned.back().get());
    }
    // One second is ample: a free fall covers 627.2 / 2, about 314 px, and the longest drop here
    // is 34.
    for (int f = 0; f < 60; ++f) {
        bodies.update(DT);
        FlxG::collide(&bodies, map.get());
    }
    for (auto& b : owned) {
        // The floor is the fourth row of 16 px tiles, so its top is at 48, and a body 14 high
        // rests at 48 - 14 = 34.
        EXPECT_DOUBLE_EQ(b->y, 34.0);
        EXPECT_EQ(b->velocity.y, 0.0);
        EXPECT_TRUE(b->isTouching(Dir::FLOOR));
    }
    // The map in first place: the callback still gets the map first.
    std::vector<Pair> seen = pairs(map.get(), &bodies);
    EXPECT_TRUE(seen.empty()) << "resting bodies only touch the floor";
    // One pixel down, set by hand without an update, puts this body into the floor while the
    // others still only touch it.
    owned[2]->y += 1;
    seen = pairs(map.get(), &bodies);
    EXPECT_EQ(seen, (std::vector<Pair>{{map.get(), owned[2].get()}}));
}

// A group of plain objects against a tilemap is separated member by member as the group is
// walked; the same bodies reached through a group nested in another are gathered first. Both
// must end every frame in the same places, at the same speeds, touching the same sides.
TEST_F(CollisionTest, AGroupOfObjectsMeetsATilemapAsWhenNestedInAnotherGroup) {
    const std::vector<std::string> rows = {
        "##############", "#............#", "#...##.......#", "#.........#..#",
        "#..#.........#", "#......##....#", "#............#", "##############",
    };
    auto map = mapFromText(rows);
    // Each world gets its own map, because a collision also sets touching flags on the map and
    // these are compared below.
    auto mapB = mapFromText(rows);
    struct Body {
        double x, y, vx, vy;
        bool immovable;
        int allow;
    };
    // The mix covers high speeds, an immovable body, bodies open on some sides or on none, and
    // three that start to the right of x 170.
    const Body table[] = {
        {20, 20, 300, 40, false, Dir::ANY},    {60, 30, -500, 700, false, Dir::ANY},
        {100, 60, 90, -400, false, Dir::ANY},  {150, 90, 2000, 1500, false, Dir::ANY},
        {40, 70, 0, 600, false, Dir::FLOOR},   {180, 20, -250, 0, true, Dir::ANY},
        {70, 100, 120, 120, false, Dir::NONE}, {200, 100, -800, -30, false, Dir::WALL},
        {120, 40, 15, 0, false, Dir::ANY},     {200, 52, -300, 0, false, Dir::ANY},
        {90, 90, -60, 1000, false, Dir::ANY},  {30, 50, 400, -900, false, Dir::ANY},
    };
    struct World {
        std::vector<std::unique_ptr<FlxObject>> owned;
        FlxTypedGroup<FlxObject> flat;
        flixel::FlxGroup outer;
    };
    World walked, gathered;
    // Both worlds keep their bodies in a group named flat. The second is collided through outer,
    // so its bodies are reached one level further down.
    gathered.outer.add(&gathered.flat);
    for (World* w : {&walked, &gathered}) {
        for (const Body& b : table) {
            w->owned.push_back(std::make_unique<FlxObject>(b.x, b.y, 10, 12));
            FlxObject& o = *w->owned.back();
            o.velocity.set(b.vx, b.vy);
            o.acceleration.y = 400;
            // The body's index is its distance into the table, so bodies 0, 3, 6 and 9 get an
            // elasticity of 0.5 and the rest none.
            o.elasticity = (&b - table) % 3 == 0 ? 0.5 : 0;
            o.immovable = b.immovable;
            o.allowCollisions = b.allow;
            w->flat.add(&o);
        }
        w->owned[4]->kill();                // not there: left out
        w->flat.remove(w->owned[6].get());  // an emptied slot
        w->flat.add(w->owned[6].get());     // and filled again, out of order
        w->flat.remove(w->owned[8].get());  // an emptied slot left empty
    }
    // The slot that body 8 left empty is still in the list, and it does not count as a member of
    // another kind.
    EXPECT_TRUE(walked.flat.holdsOnlyObjects());
    EXPECT_FALSE(gathered.outer.holdsOnlyObjects());
    // The world ends inside the map: bodies right of it are left alone until they come in.
    FlxG::worldBounds = flixel::FlxRect(0, 0, 170, 480);
    int contacts = 0;
    for (int f = 0; f < 120; ++f) {
        walked.flat.update(DT);
        // flat is updated directly and not through outer, so a body gets one update a frame in
        // both worlds.
        gathered.flat.update(DT);
        const bool a = FlxG::collide(&walked.flat, map.get());
        const bool b = FlxG::collide(&gathered.outer, mapB.get());
        ASSERT_EQ(a, b) << "frame " << f;
        contacts += a ? 1 : 0;
        ASSERT_EQ(map->touching, mapB->touching) << "frame " << f;
        for (size_t i = 0; i < walked.owned.size(); ++i) {
            const FlxObject& p = *walked.owned[i];
            const FlxObject& q = *gathered.owned[i];
            // Compared exactly, without a tolerance: both routes should do the same arithmetic in
            // the same order, and even a tiny difference could lead to other contacts later in the
            // run.
            ASSERT_EQ(p.x, q.x) << "body " << i << ", frame " << f;
            ASSERT_EQ(p.y, q.y) << "body " << i << ", frame " << f;
            ASSERT_EQ(p.velocity.x, q.velocity.x) << "body " << i << ", frame " << f;
            ASSERT_EQ(p.velocity.y, q.velocity.y) << "body " << i << ", frame " << f;
            ASSERT_EQ(p.touching, q.touching) << "body " << i << ", frame " << f;
        }
    }
    EXPECT_GT(contacts, 60) << "the bodies meet the walls through most of the run";
    // A member that is not a plain object sends the group the gathering way; taking it out
    // brings it back.
    FlxTypedGroup<FlxBasic> mixed;
    FlxTypedGroup<FlxObject> inner;
    FlxObject plain(0, 0, 4, 4);
    mixed.add(&plain);
    EXPECT_TRUE(mixed.holdsOnlyObjects());
    mixed.add(&inner);
    EXPECT_FALSE(mixed.holdsOnlyObjects());
    // The second argument takes the slot out of the list as well, unlike the removals above, which
    // leave it empty.
    mixed.remove(&inner, true);
    EXPECT_TRUE(mixed.holdsOnlyObjects());
    // A tilemap can be passed as an FlxObject, but it does not count as a plain one.
    mixed.add(map.get());
    EXPECT_FALSE(mixed.holdsOnlyObjects());
    // With no members left, nothing contradicts the rule, so an empty group counts as holding only
    // objects.
    mixed.clear();
    EXPECT_TRUE(mixed.holdsOnlyObjects());
}

}  // namespace
