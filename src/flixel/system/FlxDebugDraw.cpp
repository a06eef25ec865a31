/*
 * Draws a debugging overlay: boxes around objects, the world bounds, the camera's deadzone and a
 * graph of recent work times. beginWork() marks the start of a frame's work; draw() turns that
 * mark into a sample, clears it, and then paints the outlines and the graph. The drawing goes
 * through the shared renderer, and the outlines of world things are placed by the shared camera.
 */
#include "flixel/system/FlxDebugDraw.h"

#include <algorithm>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxObject.h"
#include "flixel/FlxSprite.h"
#include "flixel/FlxState.h"
#include "flixel/group/FlxGroup.h"
#include "platform/Renderer.h"
#include "platform/Window.h"

namespace flixel {

namespace {

// Nested groups deeper than this are not walked (no real game nests so deep).
constexpr int MAX_DEPTH = 64;

// The height stands for two frame budgets, so one budget is 20 units tall.
constexpr int GRAPH_HEIGHT = 40;
constexpr int GRAPH_MARGIN = 4;
constexpr uint32_t GRAPH_BACKGROUND = 0xA0000000;
constexpr uint32_t GRAPH_FAST = 0xFF40E040;
constexpr uint32_t GRAPH_SLOW = 0xFFFF4040;
constexpr uint32_t GRAPH_BUDGET_LINE = 0xFFFFFFFF;

}  // namespace

void FlxDebugDraw::beginWork() {
    // Zero means no measurement is running. A second call before draw() therefore keeps the
    // earlier start, and the sample covers the whole stretch.
    if (enabled && workStart_ == 0) {
        workStart_ = platform::monotonicSeconds();
    }
}

void FlxDebugDraw::recordFrameTime(double seconds) {
    // Written as a negation because every comparison with NaN is false, so `seconds < 0` would let
    // NaN through.
    if (!(seconds >= 0)) {
        return;  // a clock that went backwards or NaN
    }
    times_.push_back(seconds);
    // The oldest samples go first, which keeps the list in time order and no longer than the graph
    // is wide.
    if (times_.size() > static_cast<size_t>(GRAPH_FRAMES)) {
        times_.erase(times_.begin(), times_.end() - GRAPH_FRAMES);
    }
}

void FlxDebugDraw::draw(const FlxState& state) {
    platform::Renderer* r = FlxG::renderer;
    if (!enabled || r == nullptr) {
        return;
    }
    // The sample is taken before any outline is drawn, so the overlay's own cost stays out of it.
    // With no start marked, no sample is added.
    if (workStart_ > 0) {
        recordFrameTime(platform::monotonicSeconds() - workStart_);
        workStart_ = 0;
    }

    r->setClip(0, 0, 0, 0);
    outlineMembers(state, 0);
    state.drawDebug();
    outlineWorld(FlxG::worldBounds, BOUNDS_COLOR);
    if (const FlxCamera* cam = FlxG::camera; cam != nullptr && cam->target != nullptr &&
                                             cam->deadzone.width > 0 && cam->deadzone.height > 0) {
        // The deadzone is relative to the camera's own position on screen, so it is offset by that
        // and not passed through worldToScreen().
        const FlxRect& d = cam->deadzone;
        r->drawRect(static_cast<float>(cam->x + d.x), static_cast<float>(cam->y + d.y),
                    static_cast<float>(d.width), static_cast<float>(d.height), DEADZONE_COLOR);
    }
    drawGraph();
}

void FlxDebugDraw::outlineWorld(const FlxRect& rect, uint32_t argb) {
    platform::Renderer* r = FlxG::renderer;
    // The negated tests also turn away a NaN size. Without a camera, the world position is used as
    // the screen position.
    if (r == nullptr || !(rect.width > 0) || !(rect.height > 0)) {
        return;
    }
    double x = rect.x;
    double y = rect.y;
    if (FlxG::camera != nullptr) {
        const FlxPoint p = FlxG::camera->worldToScreen(rect.x, rect.y);
        x = p.x;
        y = p.y;
    }
    r->drawRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(rect.width),
                static_cast<float>(rect.height), argb);
}

void FlxDebugDraw::outline(const FlxObject& object, uint32_t argb) {
    platform::Renderer* r = FlxG::renderer;
    if (r == nullptr || !(object.width > 0) || !(object.height > 0)) {
        return;
    }
    double x = object.x;
    double y = object.y;
    if (FlxG::camera != nullptr) {
        // Passing the object's own scroll factor makes the box follow an object that scrolls at a
        // different rate from the world.
        const FlxPoint p = FlxG::camera->worldToScreen(object.x, object.y, object.scrollFactor);
        x = p.x;
        y = p.y;
    }
    r->drawRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(object.width),
                static_cast<float>(object.height), argb);
}

// Walks the group tree from the state at depth 0. Something that is not a group draws nothing
// here, and the depth limit also ends the walk if a group contains itself.
void FlxDebugDraw::outlineMembers(const FlxBasic& basic, int depth) {
    const auto* group = dynamic_cast<const FlxGroupBase*>(&basic);
    if (group == nullptr || depth > MAX_DEPTH) {
        return;
    }
    for (size_t i = 0; i < group->memberCount(); ++i) {
        FlxBasic* member = group->memberAt(i);
        if (member == nullptr || !member->exists) {
            continue;
        }
        if (dynamic_cast<const FlxGroupBase*>(member) != nullptr) {
            outlineMembers(*member, depth + 1);
            continue;
        }
        // A tilemap's box is the whole level; the world bounds already show that.
        if (member->flixelType == FlxType::TILEMAP) {
            continue;
        }
        // A sprite that holds members is replaced by the boxes of those members; its own box is
        // not drawn.
        if (auto* sprite = dynamic_cast<FlxSprite*>(member)) {
            if (FlxGroupBase* children = sprite->spriteGroupMembers()) {
                outlineMembers(*children, depth + 1);
                continue;
            }
        }
        if (const auto* object = dynamic_cast<const FlxObject*>(member)) {
            outline(*object, object->solid() ? SOLID_COLOR : OVERLAP_COLOR);
        }
    }
}

// Needs a renderer, which draw() has checked before calling. Samples fill from the left, one
// column each, with the newest at the right end.
void FlxDebugDraw::drawGraph() {
    platform::Renderer* r = FlxG::renderer;
    const float left = GRAPH_MARGIN;
    // With a game height of 480 the top is 480 - 4 - 40 = 436, leaving a margin of 4 below the
    // graph.
    const float top = static_cast<float>(FlxG::height - GRAPH_MARGIN - GRAPH_HEIGHT);
    r->fillRect(left, top, GRAPH_FRAMES, GRAPH_HEIGHT, GRAPH_BACKGROUND);
    // The graph's full height is two frames' budget; the line across its middle is the budget.
    const double full = 2 * FRAME_BUDGET;
    for (size_t i = 0; i < times_.size(); ++i) {
        const double t = times_[i];
        // A sample of exactly one budget gives 0.5 * 40 = 20, which reaches the middle line and
        // still counts as fast. From two budgets upward the bar is capped at 40, so a long stall
        // can't leave the graph.
        const float h = static_cast<float>(std::min(1.0, t / full) * GRAPH_HEIGHT);
        const float x = left + static_cast<float>(i);
        // The y coordinate grows downward, so a bar that stands on the bottom edge starts at the
        // bottom minus its height.
        r->fillRect(x, top + GRAPH_HEIGHT - h, 1, h, t > FRAME_BUDGET ? GRAPH_SLOW : GRAPH_FAST);
    }
    const float budgetY = top + GRAPH_HEIGHT / 2.0f;
    r->drawLine(left, budgetY, left + GRAPH_FRAMES - 1, budgetY, GRAPH_BUDGET_LINE);
}

}  // namespace flixel
