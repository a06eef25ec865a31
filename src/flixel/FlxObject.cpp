#include "flixel/FlxObject.h"

#include <cmath>

#include "flixel/group/FlxGroup.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/tile/FlxTilemap.h"

namespace flixel {

namespace {

// One axis of the velocity step: acceleration, or drag toward rest when nothing accelerates,
// then the speed limit.
double computeVelocity(double velocity, double acceleration, double drag, double max,
                       double elapsed) {
    if (acceleration != 0) {
        velocity += acceleration * elapsed;
    } else if (drag != 0) {
        const double d = drag * elapsed;
        if (velocity - d > 0) {
            velocity -= d;
        } else if (velocity + d < 0) {
            velocity += d;
        } else {
            velocity = 0;
        }
    }
    if (max != 0) {
        if (velocity > max) {
            velocity = max;
        } else if (velocity < -max) {
            velocity = -max;
        }
    }
    return velocity;
}

// Velocity after a stop against an immovable body moving at `otherVelocity`. A body without
// bounce ends at exactly the other's speed (0 for walls), never at -0 or a rounding residue.
double stoppedVelocity(double otherVelocity, double velocity, double elasticity) {
    if (elasticity == 0) {
        return otherVelocity == 0 ? 0.0 : otherVelocity;
    }
    return otherVelocity - velocity * elasticity;
}

// Two movable bodies meeting on one axis: both end at the centre-of-mass speed, plus their bounce.
void exchangeVelocity(FlxObject* a, FlxObject* b, double& va, double& vb) {
    double ma = a->mass > 0 ? a->mass : 1;
    double mb = b->mass > 0 ? b->mass : 1;
    const double centre = (ma * va + mb * vb) / (ma + mb);
    const double na = centre + a->elasticity * (centre - va);
    const double nb = centre + b->elasticity * (centre - vb);
    va = na;
    vb = nb;
}

// One axis of a body, so that separating along x and along y is the same code.
struct Axis {
    double FlxObject::*pos;
    double FlxObject::*size;
    double FlxPoint::*speed;  // this axis's part of the velocity
    int ahead;                // the side facing the positive way
    int behind;
};
constexpr Axis kHorizontal{&FlxObject::x, &FlxObject::width, &FlxPoint::x, FlxDirection::RIGHT,
                           FlxDirection::LEFT};
constexpr Axis kVertical{&FlxObject::y, &FlxObject::height, &FlxPoint::y, FlxDirection::DOWN,
                         FlxDirection::UP};

// Pushes apart two bodies whose swept boxes met, along one axis (da, db: their motion along it
// this frame). Leaves both alone when the overlap is deeper than that motion explains or a side
// that meets the other does not collide.
bool separateAlong(const Axis& axis, FlxObject* a, FlxObject* b, double da, double db) {
    const double maxOverlap = std::abs(da) + std::abs(db) + FlxObject::SEPARATE_BIAS;
    double overlap = 0;
    if (da > db) {
        overlap = a->*axis.pos + a->*axis.size - b->*axis.pos;
        if (overlap > maxOverlap || !(a->allowCollisions & axis.ahead) ||
            !(b->allowCollisions & axis.behind)) {
            overlap = 0;
        } else {
            a->touching |= axis.ahead;
            b->touching |= axis.behind;
        }
    } else {
        overlap = a->*axis.pos - b->*axis.size - b->*axis.pos;
        if (-overlap > maxOverlap || !(a->allowCollisions & axis.behind) ||
            !(b->allowCollisions & axis.ahead)) {
            overlap = 0;
        } else {
            a->touching |= axis.behind;
            b->touching |= axis.ahead;
        }
    }
    if (overlap == 0) {
        return false;
    }
    double va = a->velocity.*axis.speed;
    double vb = b->velocity.*axis.speed;
    if (!a->immovable && !b->immovable) {
        overlap *= 0.5;
        a->*axis.pos -= overlap;
        b->*axis.pos += overlap;
        exchangeVelocity(a, b, va, vb);
        a->velocity.*axis.speed = va;
        b->velocity.*axis.speed = vb;
    } else if (!a->immovable) {
        a->*axis.pos -= overlap;
        a->velocity.*axis.speed = stoppedVelocity(vb, va, a->elasticity);
    } else {
        b->*axis.pos += overlap;
        b->velocity.*axis.speed = stoppedVelocity(va, vb, b->elasticity);
    }
    return true;
}

// The tilemap of a pair, if either side is one; `other` receives the object on the other side.
FlxTilemap* tilemapOf(FlxObject* a, FlxObject* b, FlxObject*& other) {
    if (a->flixelType == FlxType::TILEMAP) {
        other = b;
        return static_cast<FlxTilemap*>(a);
    }
    if (b->flixelType == FlxType::TILEMAP) {
        other = a;
        return static_cast<FlxTilemap*>(b);
    }
    return nullptr;
}

bool overlapsAny(const FlxObject& self, FlxBasic* other, int depth) {
    if (other == nullptr || !other->exists || depth > 64) {
        return false;
    }
    if (auto* map = dynamic_cast<FlxTilemap*>(other)) {
        return map->overlapsWithCallback(const_cast<FlxObject*>(&self), false);
    }
    if (auto* group = dynamic_cast<FlxGroupBase*>(other)) {
        for (size_t i = 0; i < group->memberCount(); ++i) {
            if (overlapsAny(self, group->memberAt(i), depth + 1)) {
                return true;
            }
        }
        return false;
    }
    if (auto* sprite = dynamic_cast<FlxSprite*>(other)) {
        if (FlxGroupBase* members = sprite->spriteGroupMembers()) {
            return overlapsAny(self, members, depth + 1);
        }
    }
    if (auto* object = dynamic_cast<FlxObject*>(other)) {
        return object != &self && self.getHitbox().overlaps(object->getHitbox());
    }
    return false;
}

}  // namespace

FlxObject::FlxObject(double px, double py, double w, double h)
    : x(px), y(py), width(w), height(h), last(px, py) {
    flixelType = FlxType::OBJECT;
}

void FlxObject::update(double elapsed) {
    last.set(x, y);
    wasTouching = touching;
    touching = FlxDirection::NONE;
    if (moves) {
        updateMotion(elapsed);
    }
}

void FlxObject::updateMotion(double elapsed) {
    double delta = 0;
    // Most objects never turn: skip the angular step rather than compute a zero.
    if (angularVelocity != 0 || angularAcceleration != 0) {
        delta = 0.5 * (computeVelocity(angularVelocity, angularAcceleration, angularDrag,
                                       maxAngular, elapsed) -
                       angularVelocity);
        angularVelocity += delta;
        angle += angularVelocity * elapsed;
        angularVelocity += delta;
    }

    delta = 0.5 * (computeVelocity(velocity.x, acceleration.x, drag.x, maxVelocity.x, elapsed) -
                   velocity.x);
    velocity.x += delta;
    x += velocity.x * elapsed;
    velocity.x += delta;

    delta = 0.5 * (computeVelocity(velocity.y, acceleration.y, drag.y, maxVelocity.y, elapsed) -
                   velocity.y);
    velocity.y += delta;
    y += velocity.y * elapsed;
    velocity.y += delta;
}

void FlxObject::setPosition(double px, double py) {
    x = px;
    y = py;
    // A placement is a jump, not a motion: the next collision must not sweep across it.
    last.set(px, py);
}

void FlxObject::setSize(double w, double h) {
    width = w;
    height = h;
}

FlxPoint FlxObject::getMidpoint() const {
    return FlxPoint(x + width * 0.5, y + height * 0.5);
}

void FlxObject::hurt(double damage) {
    health -= damage;
    if (health <= 0) {
        kill();
    }
}

bool FlxObject::overlaps(FlxBasic* other) const {
    return overlapsAny(*this, other, 0);
}

bool FlxObject::separate(FlxObject* a, FlxObject* b) {
    if (a == nullptr || b == nullptr || a == b) {
        return false;
    }
    FlxObject* other = nullptr;
    if (FlxTilemap* map = tilemapOf(a, b, other)) {
        if (other->flixelType == FlxType::TILEMAP) {
            return false;
        }
        return map->overlapsWithCallback(other, true);
    }
    const bool sx = separateX(a, b);
    const bool sy = separateY(a, b);
    return sx || sy;
}

bool FlxObject::separateX(FlxObject* a, FlxObject* b) {
    if (a->immovable && b->immovable) {
        return false;
    }
    const double da = a->x - a->last.x;
    const double db = b->x - b->last.x;
    if (da == db) {
        return false;
    }
    // Boxes swept over this frame's horizontal motion, at the previous height, so a body resting
    // on top of another never counts as hitting its side.
    const FlxRect ra(a->x - (da > 0 ? da : 0), a->last.y, a->width + std::abs(da), a->height);
    const FlxRect rb(b->x - (db > 0 ? db : 0), b->last.y, b->width + std::abs(db), b->height);
    if (!ra.overlaps(rb)) {
        return false;
    }
    if (!separateAlong(kHorizontal, a, b, da, db)) {
        return false;
    }
    // The stop came from the side met at the previous height. A body whose vertical motion has
    // since carried it wholly past that side's end stays at the end of it, so that it is not left
    // stopped against nothing.
    auto keepOnSide = [](FlxObject* o, const FlxObject* other) {
        if (o->immovable) {
            return;
        }
        if (o->y > other->y + other->height && o->y > o->last.y) {
            o->y = other->y + other->height;
        } else if (o->y + o->height < other->y && o->y < o->last.y) {
            o->y = other->y - o->height;
        }
    };
    keepOnSide(a, b);
    keepOnSide(b, a);
    return true;
}

bool FlxObject::separateY(FlxObject* a, FlxObject* b) {
    if (a->immovable && b->immovable) {
        return false;
    }
    const double da = a->y - a->last.y;
    const double db = b->y - b->last.y;
    if (da == db) {
        return false;
    }
    // Current x (already separated), vertical motion swept.
    const FlxRect ra(a->x, a->y - (da > 0 ? da : 0), a->width, a->height + std::abs(da));
    const FlxRect rb(b->x, b->y - (db > 0 ? db : 0), b->width, b->height + std::abs(db));
    if (!ra.overlaps(rb)) {
        return false;
    }
    return separateAlong(kVertical, a, b, da, db);
}

}  // namespace flixel
