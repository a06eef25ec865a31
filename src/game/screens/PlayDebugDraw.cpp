/*
 * Outlines the ladders and the spawn zone in separate colours.
 */
#include "game/screens/PlayDebugDraw.h"

#include "flixel/system/FlxDebugDraw.h"
#include "game/entities/Ladder.h"
#include "game/entities/Spawn.h"
#include "game/screens/PlayState.h"

void PlayDebugDraw::draw(const PlayState& play) {
    using flixel::FlxDebugDraw;
    for (const velmoor::Ladder* ladder : play.ladders->members) {
        // A group's member list can hold empty slots.
        if (ladder != nullptr) {
            FlxDebugDraw::outline(*ladder, FlxDebugDraw::ZONE_COLOR);
        }
    }
    // PlayState::create() makes a spawn even when the map has none.
    FlxDebugDraw::outline(*play.gameSpawn, FlxDebugDraw::SPAWN_COLOR);
}
