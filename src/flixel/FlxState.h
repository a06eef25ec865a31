#pragma once
#include <cstdint>
#include <string>

#include "flixel/group/FlxGroup.h"

namespace flixel {

class JsonWriter;

// A screen of the game. It is a group: members update and draw in the order added. Everything
// made with FlxG::make while the state is current is destroyed with it.
class FlxState : public FlxGroup {
  public:
    FlxState() = default;

    // Called once when the state becomes current, after FlxG::state points at it.
    virtual void create() {}
    // Colour the camera clears to before this state draws (ARGB; 0 = transparent black).
    uint32_t bgColor = 0xFF000000;

    // Adds this state's own keys to the current trace line (the object is already open).
    virtual void writeTrace(JsonWriter& /*out*/) const {}
    // Extra outlines for the debug overlay (FlxDebugDraw), for things that are not members,
    // drawn after the members' hitboxes. Must not change anything.
    virtual void drawDebug() const {}
    // True while the screen shows a pause of its own (its picture says so, and says how to go
    // on): the framework's "Paused" for a window without the focus is then not drawn over it.
    virtual bool showsOwnPause() const { return false; }
    // The class name shown in traces ("MenuState"). Defaults to the demangled dynamic type.
    virtual std::string stateName() const;
};

}  // namespace flixel
