#pragma once
#include <cstdint>
#include <vector>

#include "flixel/math/FlxRect.h"

namespace flixel {

class FlxBasic;
class FlxObject;
class FlxState;

// The debug overlay (F3 or --debug): drawn over the state's picture, it outlines every object's
// hitbox, the world bounds and the camera's dead zone, plus a graph of recent frame times. It
// only reads the game, so turning it on changes nothing in how the game plays. Off by default.
class FlxDebugDraw {
  public:
    // Outline colours (ARGB).
    static constexpr uint32_t SOLID_COLOR = 0xFFFF3030;     // objects that collide
    static constexpr uint32_t OVERLAP_COLOR = 0xFF30FF30;   // objects that only overlap
    static constexpr uint32_t ZONE_COLOR = 0xFF30C0FF;      // areas such as ladders
    static constexpr uint32_t SPAWN_COLOR = 0xFFFF40FF;     // where a level starts and ends
    static constexpr uint32_t BOUNDS_COLOR = 0xFFFFFFFF;    // the world bounds
    static constexpr uint32_t DEADZONE_COLOR = 0xFFFFE040;  // the camera's dead zone
    // How many frames the graph shows, and the frame time its reference line marks (60 fps).
    static constexpr int GRAPH_FRAMES = 120;
    static constexpr double FRAME_BUDGET = 1.0 / 60.0;

    // Whether the overlay is drawn. It and the frame times belong to the run (FlxRun): a new game
    // starts with the overlay off and no frame times.
    static bool& enabled;
    static void toggle() { enabled = !enabled; }

    // The frame loop calls this as each update starts: the first one since the last picture
    // starts the clock that draw() stops, so the graph shows the work of a frame (its updates
    // and its drawing), not the idle wait between frames.
    static void beginWork();
    // Records how long one frame's work took, in seconds, for the graph.
    static void recordFrameTime(double seconds);
    static const std::vector<double>& frameTimes() { return times_; }

    // Draws the overlay for the state (hitboxes of its members, nested groups included, then the
    // state's own drawDebug(), the world bounds, the dead zone and the graph). Does nothing while
    // disabled or without a renderer.
    static void draw(const FlxState& state);

    // Outlines for states' drawDebug(): a rectangle in world pixels seen through the default
    // camera, and an object's hitbox (in its own scroll space).
    static void outlineWorld(const FlxRect& rect, uint32_t argb);
    static void outline(const FlxObject& object, uint32_t argb);

  private:
    static void outlineMembers(const FlxBasic& basic, int depth);
    static void drawGraph();

    static std::vector<double>& times_;  // oldest first, at most GRAPH_FRAMES
    static double& workStart_;           // when this frame's first update began (0 = not yet)
};

}  // namespace flixel
