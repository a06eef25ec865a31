// FlxG::overlap and FlxG::collide: gathering the objects of both sides, a uniform-grid broad
// phase, and the pair tests in argument order.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/FlxObject.h"
#include "flixel/FlxSprite.h"
#include "flixel/FlxState.h"
#include "flixel/group/FlxGroup.h"
#include "flixel/tile/FlxTilemap.h"

namespace flixel {

namespace {

constexpr int MAX_NESTING = 64;            // deeper nesting (or a group inside itself) is ignored
constexpr size_t BRUTE_FORCE_PAIRS = 256;  // below this many pairs a grid costs more than it saves
constexpr size_t SMALL_SIDE = 4;           // a side this small is tested directly against the other
constexpr int BIG_SPAN = 16;  // objects wider or taller than this many cells skip the grid

struct Leaf {
    FlxObject* object;
    bool tilemap;
};

// The box swept from `last` to the current position.
FlxRect hullOf(const FlxObject& o) {
    const double left = std::min(o.x, o.last.x);
    const double top = std::min(o.y, o.last.y);
    return FlxRect(left, top, std::max(o.x, o.last.x) + o.width - left,
                   std::max(o.y, o.last.y) + o.height - top);
}

bool usable(const FlxObject& o) {
    return std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.last.x) &&
           std::isfinite(o.last.y) && std::isfinite(o.width) && std::isfinite(o.height);
}

// Flattens objects, groups, nested groups and sprite groups into the objects they hold, in
// member order, leaving out whatever does not exist or lies outside the world.
void gather(FlxBasic* basic, std::vector<Leaf>& out, int depth) {
    if (basic == nullptr || !basic->exists || depth > MAX_NESTING) {
        return;
    }
    switch (basic->flixelType) {
        case FlxType::OBJECT:
        case FlxType::TILEMAP: {
            auto* object = static_cast<FlxObject*>(basic);
            if (!usable(*object) || !object->getHitbox().overlaps(FlxG::worldBounds)) {
                return;
            }
            out.push_back(Leaf{object, basic->flixelType == FlxType::TILEMAP});
            return;
        }
        case FlxType::SPRITEGROUP: {
            if (auto* sprite = dynamic_cast<FlxSprite*>(basic)) {
                gather(sprite->spriteGroupMembers(), out, depth + 1);
            }
            return;
        }
        case FlxType::GROUP:
        case FlxType::BASIC:
            break;
    }
    if (auto* group = dynamic_cast<FlxGroupBase*>(basic)) {
        const size_t n = group->memberCount();
        for (size_t i = 0; i < n; ++i) {
            gather(group->memberAt(i), out, depth + 1);
        }
    } else if (auto* object = dynamic_cast<FlxObject*>(basic)) {
        if (usable(*object) && object->getHitbox().overlaps(FlxG::worldBounds)) {
            out.push_back(Leaf{object, object->flixelType == FlxType::TILEMAP});
        }
    }
}

// A uniform grid over one side's objects, stored as a sorted list of (cell, index) entries.
// Its lists are kept between calls, so a grid built every frame allocates nothing once warm.
class Grid {
  public:
    void build(const std::vector<Leaf>& leaves) {
        leaves_ = &leaves;
        entries_.clear();
        big_.clear();
        double sum = 0;
        size_t counted = 0;
        for (const Leaf& l : leaves) {
            if (!l.tilemap) {
                const FlxRect hull = hullOf(*l.object);
                sum += std::max(hull.width, hull.height);
                ++counted;
            }
        }
        cell_ = std::max(8.0, counted > 0 ? 2.0 * sum / static_cast<double>(counted) : 64.0);
        for (size_t i = 0; i < leaves.size(); ++i) {
            int c0, r0, c1, r1;
            span(hullOf(*leaves[i].object), c0, r0, c1, r1);
            if (leaves[i].tilemap || c1 - c0 >= BIG_SPAN || r1 - r0 >= BIG_SPAN) {
                big_.push_back(static_cast<int>(i));
                continue;
            }
            for (int r = r0; r <= r1; ++r) {
                for (int c = c0; c <= c1; ++c) {
                    entries_.emplace_back(key(c, r), static_cast<int>(i));
                }
            }
        }
        std::sort(entries_.begin(), entries_.end());
        stamp_.assign(leaves.size(), -1);
    }

    // Indices of the objects whose cells the hull touches, ascending, each once.
    void query(const FlxRect& hull, int queryId, std::vector<int>& out) {
        out.clear();
        int c0, r0, c1, r1;
        span(hull, c0, r0, c1, r1);
        const long long cells = static_cast<long long>(c1 - c0 + 1) * (r1 - r0 + 1);
        if (cells > static_cast<long long>(entries_.size()) + 64) {
            // A huge query box: walking every object is cheaper than every cell.
            for (size_t i = 0; i < leaves_->size(); ++i) {
                out.push_back(static_cast<int>(i));
            }
            return;
        }
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const uint64_t k = key(c, r);
                auto it = std::lower_bound(entries_.begin(), entries_.end(),
                                           std::pair<uint64_t, int>(k, -1));
                for (; it != entries_.end() && it->first == k; ++it) {
                    take(it->second, queryId, out);
                }
            }
        }
        for (int i : big_) {
            take(i, queryId, out);
        }
        std::sort(out.begin(), out.end());
    }

  private:
    void take(int i, int queryId, std::vector<int>& out) {
        if (stamp_[static_cast<size_t>(i)] != queryId) {
            stamp_[static_cast<size_t>(i)] = queryId;
            out.push_back(i);
        }
    }
    void span(const FlxRect& r, int& c0, int& r0, int& c1, int& r1) const {
        auto cell = [this](double v) {
            return static_cast<int>(std::clamp(std::floor(v / cell_), -1e9, 1e9));
        };
        c0 = cell(r.x);
        r0 = cell(r.y);
        c1 = cell(r.x + r.width);
        r1 = cell(r.y + r.height);
    }
    static uint64_t key(int c, int r) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(c)) << 32) | static_cast<uint32_t>(r);
    }

    const std::vector<Leaf>* leaves_ = nullptr;
    double cell_ = 64;
    std::vector<std::pair<uint64_t, int>> entries_;
    std::vector<int> big_;
    std::vector<int> stamp_;
};

// The lists one overlap() call works in. The play state overlaps and collides a dozen times a
// frame; keeping these between calls spares it the same allocations every time.
struct Scratch {
    std::vector<Leaf> left;
    std::vector<Leaf> right;
    std::vector<int> candidates;
    Grid grid;
};

// A callback may call overlap() again while its caller's lists are in use: every nesting level
// has its own.
class ScratchLease {
  public:
    ScratchLease() {
        static std::vector<std::unique_ptr<Scratch>> pool;
        if (pool.size() <= depth_) {
            pool.push_back(std::make_unique<Scratch>());
        }
        scratch_ = pool[depth_].get();
        ++depth_;
        scratch_->left.clear();
        scratch_->right.clear();
    }
    ~ScratchLease() { --depth_; }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    Scratch& operator*() const { return *scratch_; }

  private:
    static inline size_t depth_ = 0;
    Scratch* scratch_ = nullptr;
};

// Hulls that share area, or touch, since a resting body's hull meets the floor at its edge.
bool hullsMeet(const FlxRect& a, const FlxRect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height &&
           b.y <= a.y + a.height;
}

// collide() of a group of plain objects against one tilemap, without a callback: the members are
// tested as they are walked, each against the map, instead of being gathered first. The same
// pairs in the same order, and the same outcome: separating a body from the map changes only
// that body (and the map's `touching`), so what the walk reads of the bodies after it is what
// gathering them first would have read, and each body is reached once.
bool separateFromTilemap(const FlxGroupBase& group, FlxTilemap* map) {
    if (!group.exists || !map->exists) {
        return false;
    }
    bool any = false;
    const size_t n = group.memberCount();
    for (size_t i = 0; i < n; ++i) {
        FlxBasic* member = group.memberAt(i);
        if (member == nullptr || !member->exists) {
            continue;
        }
        auto* object = static_cast<FlxObject*>(member);
        if (!usable(*object) || !object->getHitbox().overlaps(FlxG::worldBounds)) {
            continue;
        }
        if (FlxObject::separate(object, map)) {
            any = true;
        }
    }
    return any;
}

// overlap() and collide(): with `separating`, each pair is separated by FlxObject::separate,
// called directly rather than through a callback.
bool overlapPairs(FlxBasic* a, FlxBasic* b, const FlxOverlapCallback& notify,
                  const FlxProcessCallback& process, bool separating) {
    if (a == nullptr) {
        a = FlxG::state;
    }
    if (b == nullptr) {
        b = a;
    }
    if (a == nullptr) {
        return false;
    }
    const bool sameSide = a == b;
    const ScratchLease lease;
    std::vector<Leaf>& left = (*lease).left;
    std::vector<Leaf>& right = (*lease).right;
    bool rightGathered = false;
    if (separating && !notify && !sameSide && a->flixelType == FlxType::GROUP) {
        const auto* group = dynamic_cast<const FlxGroupBase*>(a);
        if (group != nullptr && group->holdsOnlyObjects()) {
            gather(b, right, 0);  // (gathering reads and changes nothing, so this may go first)
            rightGathered = true;
            if (right.size() == 1 && right[0].tilemap) {
                return separateFromTilemap(*group, static_cast<FlxTilemap*>(right[0].object));
            }
        }
    }
    gather(a, left, 0);
    if (!sameSide && !rightGathered) {
        gather(b, right, 0);
    }
    const std::vector<Leaf>& other = sameSide ? left : right;
    if (left.empty() || other.empty()) {
        return false;
    }

    bool any = false;
    auto testPair = [&](const Leaf& p, const Leaf& q) {
        FlxObject* first = p.object;
        FlxObject* second = q.object;
        // Callbacks may kill objects; those drop out of the remaining pairs.
        if (first == second || !first->exists || !second->exists || (p.tilemap && q.tilemap)) {
            return;
        }
        // (A tilemap looks only at its cells under the other's hull itself.)
        if (!p.tilemap && !q.tilemap && !hullsMeet(hullOf(*first), hullOf(*second))) {
            return;
        }
        bool hit = false;
        if (separating) {
            hit = FlxObject::separate(first, second);
        } else if (process) {
            hit = process(first, second);
        } else if (p.tilemap) {
            hit = static_cast<FlxTilemap*>(first)->overlapsWithCallback(second, false);
        } else if (q.tilemap) {
            hit = static_cast<FlxTilemap*>(second)->overlapsWithCallback(first, false);
        } else {
            hit = first->getHitbox().overlaps(second->getHitbox());
        }
        if (hit) {
            any = true;
            if (notify) {
                notify(first, second);
            }
        }
    };

    // Against a handful of objects (a tilemap, one player) a grid only adds cost.
    if (left.size() * other.size() <= BRUTE_FORCE_PAIRS || left.size() <= SMALL_SIDE ||
        other.size() <= SMALL_SIDE) {
        for (size_t i = 0; i < left.size(); ++i) {
            for (size_t j = sameSide ? i + 1 : 0; j < other.size(); ++j) {
                testPair(left[i], other[j]);
            }
        }
        return any;
    }

    Grid& grid = (*lease).grid;
    grid.build(other);
    std::vector<int>& candidates = (*lease).candidates;
    for (size_t i = 0; i < left.size(); ++i) {
        grid.query(hullOf(*left[i].object), static_cast<int>(i), candidates);
        for (int j : candidates) {
            if (sameSide && static_cast<size_t>(j) <= i) {
                continue;
            }
            testPair(left[i], other[static_cast<size_t>(j)]);
        }
    }
    return any;
}

}  // namespace

bool FlxG::overlap(FlxBasic* a, FlxBasic* b, const FlxOverlapCallback& notify,
                   const FlxProcessCallback& process) {
    return overlapPairs(a, b, notify, process, false);
}

bool FlxG::collide(FlxBasic* a, FlxBasic* b, const FlxOverlapCallback& notify) {
    return overlapPairs(a, b, notify, {}, true);
}

}  // namespace flixel
