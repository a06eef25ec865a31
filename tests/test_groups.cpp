// Groups: recycling with and without a size limit, add/remove, counting, and sprite groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "flixel/FlxBasic.h"
#include "flixel/FlxSprite.h"
#include "flixel/group/FlxGroup.h"
#include "flixel/group/FlxSpriteGroup.h"

using flixel::FlxBasic;
using flixel::FlxSprite;
using flixel::FlxTypedGroup;

namespace {

// A member that records its updates and draws.
class Probe : public FlxBasic {
  public:
    int updates = 0;
    int draws = 0;
    void update(double) override { ++updates; }
    void draw() override { ++draws; }
};

// Owns the probes, since the groups hold raw pointers. The unique_ptrs keep each probe at its
// address while the vector grows. Tests declare the pool before the group, so the group is
// destroyed first and its pointers stay valid until then.
class Pool {
  public:
    Probe* make() {
        owned.push_back(std::make_unique<Probe>());
        return owned.back().get();
    }
    std::vector<std::unique_ptr<Probe>> owned;
};

// With a limit, recycle() calls the factory until the group holds 50 and then walks through the
// members by position, whether dead or alive. Killing the second one shows that a dead member does
// not jump the queue: call 51 still returns the first.
TEST(GroupRecycle, AFullPoolHandsOutItsMembersInRotationFromTheFirst) {
    Pool pool;
    FlxTypedGroup<Probe> group(50);
    std::vector<Probe*> first50;
    for (int i = 0; i < 50; ++i) {
        first50.push_back(group.recycle([&] { return pool.make(); }));
    }
    EXPECT_EQ(pool.owned.size(), 50u);
    EXPECT_EQ(group.length(), 50);
    // Whatever they are doing: the first still exists, the second was killed.
    first50[1]->kill();
    Probe* r51 = group.recycle([&] { return pool.make(); });
    Probe* r52 = group.recycle([&] { return pool.make(); });
    EXPECT_EQ(r51, first50[0]);
    EXPECT_EQ(r52, first50[1]);
    EXPECT_TRUE(r52->exists && r52->alive) << "handed out revived";
    EXPECT_EQ(pool.owned.size(), 50u) << "no new member once full";
    for (int i = 2; i < 50; ++i) {
        ASSERT_EQ(group.recycle([&] { return pool.make(); }), first50[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(group.recycle([&] { return pool.make(); }), first50[0]) << "round again";
}

// Without a limit there is no rotation: recycle() takes the first dead member in list order and
// uses the factory when none is dead.
TEST(GroupRecycle, WithoutALimitADeadMemberIsRevivedBeforeANewOneIsMade) {
    Pool pool;
    FlxTypedGroup<Probe> group;
    Probe* a = group.recycle([&] { return pool.make(); });
    Probe* b = group.recycle([&] { return pool.make(); });
    Probe* c = group.recycle([&] { return pool.make(); });
    EXPECT_EQ(pool.owned.size(), 3u);
    b->kill();
    c->kill();
    EXPECT_EQ(group.recycle([&] { return pool.make(); }), b) << "the first dead one";
    EXPECT_TRUE(b->exists);
    EXPECT_EQ(group.recycle([&] { return pool.make(); }), c);
    EXPECT_EQ(pool.owned.size(), 3u);
    Probe* d = group.recycle([&] { return pool.make(); });
    EXPECT_EQ(pool.owned.size(), 4u) << "all alive: a new one";
    EXPECT_NE(d, a);
    EXPECT_EQ(group.length(), 4);
}

TEST(Group, AddIgnoresNullDuplicatesAndOverflowAndReusesHoles) {
    Pool pool;
    FlxTypedGroup<Probe> group(3);
    Probe* a = pool.make();
    Probe* b = pool.make();
    Probe* c = pool.make();
    Probe* d = pool.make();
    EXPECT_EQ(group.add(nullptr), nullptr);
    group.add(a);
    group.add(a);
    group.add(b);
    group.add(c);
    group.add(d);  // full
    EXPECT_EQ(group.members, (std::vector<Probe*>{a, b, c}));
    // A plain remove puts null in the slot, which keeps the positions of the others and lets the
    // next add fill it even in a group at its limit. With true the later members move up instead.
    EXPECT_EQ(group.remove(b), b);  // leaves a hole
    EXPECT_EQ(group.members, (std::vector<Probe*>{a, nullptr, c}));
    group.add(d);
    EXPECT_EQ(group.members, (std::vector<Probe*>{a, d, c}));
    EXPECT_EQ(group.remove(a, true), a);  // closes the gap
    EXPECT_EQ(group.members, (std::vector<Probe*>{d, c}));
    EXPECT_EQ(group.remove(b, true), nullptr) << "not a member";
}

// Long runs of adds and removes, both kinds, over a large group: after every step each object is
// a member exactly when it sits in the list, and an add lands in the first emptied slot.
TEST(Group, MembershipStaysTrueThroughManyAddsAndRemoves) {
    Pool pool;
    std::vector<Probe*> objects;
    for (int i = 0; i < 300; ++i) {
        objects.push_back(pool.make());
    }
    FlxTypedGroup<Probe> group;
    uint32_t seed = 12345;
    // A small generator with a fixed seed, so a failing step comes up again on the next run.
    // uint32_t arithmetic wraps at 2^32 by definition, and the shift drops the low bits, which
    // repeat after short periods.
    auto roll = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 5000; ++step) {
        Probe* o = objects[roll(static_cast<uint32_t>(objects.size()))];
        const bool wasMember = group.contains(o);
        const auto firstHole = std::find(group.members.begin(), group.members.end(), nullptr);
        const auto holeAt = firstHole - group.members.begin();
        switch (roll(3)) {
            case 0:
                EXPECT_EQ(group.add(o), o);
                if (!wasMember && firstHole != group.members.end()) {
                    ASSERT_EQ(group.members[static_cast<size_t>(holeAt)], o) << "step " << step;
                }
                break;
            case 1:
                EXPECT_EQ(group.remove(o, false), wasMember ? o : nullptr);
                break;
            default:
                EXPECT_EQ(group.remove(o, true), wasMember ? o : nullptr);
                break;
        }
        // Compares the list with contains() for all 300 objects. A count of 2 would be a
        // duplicate, and a 0 with contains() true a stale membership. ASSERT ends the test at the
        // first mismatch instead of repeating it for thousands of later steps.
        for (Probe* p : objects) {
            const auto n = std::count(group.members.begin(), group.members.end(), p);
            ASSERT_EQ(n, group.contains(p) ? 1 : 0) << "step " << step;
        }
    }
    EXPECT_GT(group.countLiving(), 0);
    // clear() must forget the membership as well as empty the list; if contains() stayed true, the
    // add below would be ignored as a duplicate.
    group.clear();
    EXPECT_FALSE(group.contains(objects[0]));
    group.add(objects[0]);
    EXPECT_EQ(group.members, (std::vector<Probe*>{objects[0]}));
}

TEST(Group, UpdatesAndDrawsOnlyWhatExistsInOrderAndCountsTheLiving) {
    Pool pool;
    FlxTypedGroup<Probe> group;
    for (int i = 0; i < 4; ++i) {
        group.add(pool.make());
    }
    Probe* inactive = group.members[1];
    Probe* hidden = group.members[2];
    Probe* dead = group.members[3];
    inactive->active = false;
    hidden->visible = false;
    dead->kill();
    group.update(1.0 / 60);
    group.draw();
    // By index: a plain member, an inactive one that is drawn but not updated, a hidden one that
    // is updated but not drawn, and a dead one that gets neither. Inactive and hidden members
    // still count as living, hence 3 below.
    const int updates[] = {1, 0, 1, 0};
    const int draws[] = {1, 1, 0, 0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(group.members[i]->updates, updates[i]) << i;
        EXPECT_EQ(group.members[i]->draws, draws[i]) << i;
    }
    EXPECT_EQ(group.countLiving(), 3);
    EXPECT_EQ(group.countDead(), 1);
    group.kill();
    EXPECT_EQ(group.countLiving(), 0);
    EXPECT_FALSE(group.exists);
}

TEST(SpriteGroup, ChildrenArePlacedRelativeToTheGroupAndMoveWithIt) {
    flixel::FlxSpriteGroup group(100, 50);
    FlxSprite a(5, 5), b(-10, 20);
    group.add(&a);
    group.add(&b);
    // add() shifts a child by the group's position: 5 + 100 = 105 and 5 + 50 = 55. Moving the
    // group to (200, 0) then adds its change of (100, -50), giving 205 and 5, and remove() takes
    // the group's position off again, 205 - 200 = 5.
    EXPECT_EQ(a.x, 105.0);
    EXPECT_EQ(a.y, 55.0);
    EXPECT_EQ(b.x, 90.0);
    group.setPosition(200, 0);
    EXPECT_EQ(a.x, 205.0);
    EXPECT_EQ(a.y, 5.0);
    EXPECT_EQ(b.y, 20.0);
    group.remove(&a);
    EXPECT_EQ(a.x, 5.0) << "back in its own coordinates";
    group.kill();
    EXPECT_FALSE(b.exists);
    group.revive();
    EXPECT_TRUE(b.exists);
    EXPECT_EQ(group.spriteGroupMembers(), &group.group);
    EXPECT_EQ(a.spriteGroupMembers(), nullptr);
}

}  // namespace
