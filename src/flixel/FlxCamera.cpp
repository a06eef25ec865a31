#include "flixel/FlxCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "flixel/FlxG.h"
#include "flixel/FlxObject.h"

namespace flixel {

namespace {

constexpr double NO_LIMIT = std::numeric_limits<double>::quiet_NaN();

}  // namespace

FlxCamera::FlxCamera(int px, int py, int w, int h, double z)
    : x(px),
      y(py),
      width(w > 0 ? w : FlxG::width),
      height(h > 0 ? h : FlxG::height),
      zoom(z),
      minScrollX(NO_LIMIT),
      maxScrollX(NO_LIMIT),
      minScrollY(NO_LIMIT),
      maxScrollY(NO_LIMIT) {}

void FlxCamera::setScrollBounds(double minX, double maxX, double minY, double maxY) {
    minScrollX = minX;
    maxScrollX = maxX;
    minScrollY = minY;
    maxScrollY = maxY;
    updateScroll();
}

void FlxCamera::setScrollBoundsRect(double bx, double by, double bw, double bh, bool updateWorld) {
    if (updateWorld) {
        FlxG::worldBounds.set(bx, by, bw, bh);
    }
    setScrollBounds(bx, bx + bw, by, by + bh);
}

void FlxCamera::follow(FlxObject* newTarget, FlxCameraFollowStyle newStyle, double lerp) {
    target = newTarget;
    style = newStyle;
    followLerp = lerp;
    const double w = width;
    const double h = height;
    switch (style) {
        case FlxCameraFollowStyle::LOCKON: {
            const double tw = target != nullptr ? target->width : 0;
            const double th = target != nullptr ? target->height : 0;
            deadzone.set((w - tw) / 2, (h - th) / 2 - th * 0.25, tw, th);
            break;
        }
        case FlxCameraFollowStyle::PLATFORMER: {
            // A narrow, tall box a little above the middle: walking moves the view soon, a jump
            // only when it leaves the box, and more of the ground ahead stays visible.
            const double dw = w / 8;
            const double dh = h / 3;
            deadzone.set((w - dw) / 2, (h - dh) / 2 - dh * 0.25, dw, dh);
            break;
        }
        case FlxCameraFollowStyle::TOPDOWN: {
            const double s = std::max(w, h) / 4;
            deadzone.set((w - s) / 2, (h - s) / 2, s, s);
            break;
        }
        case FlxCameraFollowStyle::TOPDOWN_TIGHT: {
            const double s = std::max(w, h) / 8;
            deadzone.set((w - s) / 2, (h - s) / 2, s, s);
            break;
        }
        case FlxCameraFollowStyle::SCREEN_BY_SCREEN:
            deadzone.set(0, 0, w, h);
            break;
        case FlxCameraFollowStyle::NO_DEAD_ZONE:
            deadzone.set(w / 2, h / 2, 0, 0);
            break;
    }
}

namespace {

// The scroll that puts [lo, lo + size] inside the dead zone [zone, zone + zoneSize] of the view,
// moving as little as possible from `scroll`.
double keepInside(double scroll, double lo, double size, double zone, double zoneSize) {
    const double leftEdge = lo - zone;                       // target at the zone's left edge
    const double rightEdge = lo + size - (zone + zoneSize);  // target at the zone's right edge
    if (rightEdge > leftEdge) {
        // The target is larger than the zone: centre it.
        return (leftEdge + rightEdge) / 2;
    }
    if (scroll > leftEdge) {
        scroll = leftEdge;
    }
    if (scroll < rightEdge) {
        scroll = rightEdge;
    }
    return scroll;
}

}  // namespace

void FlxCamera::snapToTarget() {
    const double lerp = followLerp;
    followLerp = 1;
    updateFollow();
    followLerp = lerp;
    updateScroll();
}

void FlxCamera::focusOn(const FlxPoint& point) {
    scroll.set(point.x - width * 0.5, point.y - height * 0.5);
    updateScroll();
}

void FlxCamera::shake(double intensity, double duration, std::function<void()> onComplete,
                      bool force, int axes) {
    if (!force && isShaking()) {
        return;
    }
    shakeIntensity_ = intensity;
    shakeDuration_ = duration;
    shakeComplete_ = std::move(onComplete);
    shakeAxes_ = axes;
    if (duration <= 0) {
        shakeOffset_.set(0, 0);
    }
}

void FlxCamera::stopFX() {
    shakeDuration_ = 0;
    shakeOffset_.set(0, 0);
    shakeComplete_ = {};
}

void FlxCamera::update(double elapsed) {
    if (target != nullptr) {
        updateFollow();
    }
    updateScroll();
    updateShake(elapsed);
}

void FlxCamera::updateFollow() {
    if (target == nullptr) {
        return;
    }
    FlxPoint goal = scroll;
    if (style == FlxCameraFollowStyle::SCREEN_BY_SCREEN) {
        // Whole screens: the view jumps by its own size when the target leaves it.
        const double cx = target->x + target->width / 2;
        const double cy = target->y + target->height / 2;
        goal.x = std::floor(cx / width) * width;
        goal.y = std::floor(cy / height) * height;
    } else {
        goal.x = keepInside(scroll.x, target->x, target->width, deadzone.x, deadzone.width);
        goal.y = keepInside(scroll.y, target->y, target->height, deadzone.y, deadzone.height);
    }
    const double lerp = std::clamp(followLerp, 0.0, 1.0);
    if (lerp >= 1) {
        scroll = goal;
    } else {
        scroll.x += (goal.x - scroll.x) * lerp;
        scroll.y += (goal.y - scroll.y) * lerp;
    }
}

void FlxCamera::updateScroll() {
    // Max first, then min: bounds smaller than the view leave the view at their minimum.
    if (!std::isnan(maxScrollX)) {
        scroll.x = std::min(scroll.x, maxScrollX - width);
    }
    if (!std::isnan(minScrollX)) {
        scroll.x = std::max(scroll.x, minScrollX);
    }
    if (!std::isnan(maxScrollY)) {
        scroll.y = std::min(scroll.y, maxScrollY - height);
    }
    if (!std::isnan(minScrollY)) {
        scroll.y = std::max(scroll.y, minScrollY);
    }
}

void FlxCamera::updateShake(double elapsed) {
    if (shakeDuration_ <= 0) {
        return;
    }
    shakeDuration_ -= elapsed;
    // Summed 1/60 steps miss round durations by a few ulps; 0.4 s is exactly 24 updates.
    if (shakeDuration_ <= 1e-9) {
        shakeDuration_ = 0;
        shakeOffset_.set(0, 0);
        if (shakeComplete_) {
            auto done = std::move(shakeComplete_);
            shakeComplete_ = {};
            done();
        }
        return;
    }
    // The camera's own generator: effects never disturb the game's random sequence.
    shakeOffset_.x =
        (shakeAxes_ & FlxAxes::X) ? shakeRandom_.floating(-1, 1) * shakeIntensity_ * width : 0;
    shakeOffset_.y =
        (shakeAxes_ & FlxAxes::Y) ? shakeRandom_.floating(-1, 1) * shakeIntensity_ * height : 0;
}

FlxPoint FlxCamera::worldToScreen(double wx, double wy, const FlxPoint& scrollFactor) const {
    return FlxPoint(wx - scroll.x * scrollFactor.x + x, wy - scroll.y * scrollFactor.y + y);
}

FlxPoint FlxCamera::screenToWorld(double sx, double sy) const {
    return FlxPoint(sx - x + scroll.x, sy - y + scroll.y);
}

}  // namespace flixel
