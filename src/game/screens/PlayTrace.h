#pragma once

namespace flixel {
class JsonWriter;
}  // namespace flixel

class PlayState;

// The play state's line of the trace: the archer, his bow and arrows, every guard, the pieces
// of the level, the aim, the clouds and the attempt.
class PlayTrace {
  public:
    static void write(flixel::JsonWriter& out, const PlayState& play);
};
