#pragma once
#include <cstdint>
#include <functional>

#include "flixel/FlxBasic.h"
#include "flixel/math/FlxPoint.h"
#include "flixel/math/FlxRandom.h"
#include "flixel/math/FlxRect.h"

namespace flixel {

class FlxObject;

enum class FlxCameraFollowStyle {
    LOCKON,
    PLATFORMER,
    TOPDOWN,
    TOPDOWN_TIGHT,
    SCREEN_BY_SCREEN,
    NO_DEAD_ZONE
};

namespace FlxAxes {
constexpr int X = 1;
constexpr int Y = 2;
constexpr int XY = 3;
}  // namespace FlxAxes

// The view onto the world: scroll position, following a target within bounds, and shake.
class FlxCamera : public FlxBasic {
  public:
    FlxCamera(int x = 0, int y = 0, int width = 0, int height = 0, double zoom = 1);

    int x = 0;  // screen position of the view
    int y = 0;
    int width = 0;
    int height = 0;
    double zoom = 1;
    FlxPoint scroll;  // world position of the view's top-left corner
    uint32_t bgColor = 0xFF000000;

    FlxObject* target = nullptr;
    FlxCameraFollowStyle style = FlxCameraFollowStyle::LOCKON;
    FlxRect deadzone;         // in screen coordinates; the target is kept inside it
    double followLerp = 1.0;  // 1 = no smoothing

    // Scroll limits (NaN = unlimited on that side).
    double minScrollX, maxScrollX, minScrollY, maxScrollY;
    void setScrollBounds(double minX, double maxX, double minY, double maxY);
    // Limits the view to the rectangle; with updateWorld also sets FlxG::worldBounds to it.
    void setScrollBoundsRect(double x, double y, double width, double height,
                             bool updateWorld = false);

    void follow(FlxObject* target, FlxCameraFollowStyle style = FlxCameraFollowStyle::LOCKON,
                double lerp = 1.0);
    // Moves the view so the target is placed per the style at once, then clamps to bounds.
    void snapToTarget();
    void focusOn(const FlxPoint& point);

    // Shakes by up to intensity x the view size (both axes by default) for `duration` seconds.
    // With force, a new shake replaces a running one.
    void shake(double intensity = 0.05, double duration = 0.5,
               std::function<void()> onComplete = {}, bool force = true, int axes = FlxAxes::XY);
    void stopFX();
    bool isShaking() const { return shakeDuration_ > 0; }
    FlxPoint shakeOffset() const { return shakeOffset_; }

    // Follows the target and clamps the scroll; then advances the shake.
    void update(double elapsed) override;
    // Clamps the scroll to the scroll bounds (bounds narrower than the view keep it at their
    // minimum).
    void updateScroll();
    // Moves the scroll so the target is inside the dead zone (smoothed by followLerp).
    void updateFollow();

    // World <-> screen for an object with the given scroll factor.
    FlxPoint worldToScreen(double wx, double wy,
                           const FlxPoint& scrollFactor = FlxPoint(1, 1)) const;
    FlxPoint screenToWorld(double sx, double sy) const;

  private:
    void updateShake(double elapsed);
    FlxRandom shakeRandom_{0x5eed5eedULL};  // effects draw from their own sequence
    double shakeIntensity_ = 0;
    double shakeDuration_ = 0;
    int shakeAxes_ = FlxAxes::XY;
    FlxPoint shakeOffset_;
    std::function<void()> shakeComplete_;
};

}  // namespace flixel
