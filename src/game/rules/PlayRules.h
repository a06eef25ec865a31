#pragma once

#include "flixel/group/FlxGroup.h"

namespace flixel {
class FlxObject;
class FlxTilemap;
struct FlxRect;
}  // namespace flixel

namespace velmoor {
class Arrow;
class Character;
class Crank;
class Crown;
class Door;
class Drawbridge;
class Enemy;
class Ladder;
class Player;
class Spawn;
class WinPointer;
}  // namespace velmoor

// What happens when the pieces of a level meet: arrows and guards, arrows and doors, walkers and
// doors, ladders, the crank, the crown, the horse, a guard's touch. The play state owns the
// pieces and runs these once a frame; tests run the same functions on pieces of their own.
namespace PlayRules {

// The pieces the rules act on, all owned by the play state. None is ever null once a level is
// built (placeholders stand in for what a map lacks).
struct Level {
    velmoor::Player* player = nullptr;
    flixel::FlxGroup* guards = nullptr;  // the guards still in the fight
    flixel::FlxTypedGroup<velmoor::Ladder>* ladders = nullptr;
    flixel::FlxTypedGroup<velmoor::Door>* doors = nullptr;
    velmoor::Crank* crank = nullptr;
    velmoor::Drawbridge* drawbridge = nullptr;
    velmoor::Crown* crown = nullptr;
    velmoor::Spawn* spawn = nullptr;
    velmoor::WinPointer* winPointer = nullptr;
    flixel::FlxTilemap* walls = nullptr;  // the collision layer
};

// One frame of the rules, before the pieces' own updates, in the order the game has always run
// them: walls, arrows on doors and guards, ladders, doors pushed, the bridge, the horse, the
// crank, the crown, a guard's touch.
void apply(const Level& level);

// A flying arrow hurts a guard once, by its speed, and bounces back at a tenth of its horizontal
// speed; a guard beaten by it leaves `guards` (the fight) at once.
void arrowMeetsGuard(velmoor::Arrow& arrow, velmoor::Enemy& enemy, flixel::FlxGroup& guards);
// A shut door slows a flying arrow by 1.2 on both axes, and the slowed arrow pushes it; an open
// door lets it pass untouched.
void arrowMeetsDoor(velmoor::Arrow& arrow, velmoor::Door& door);
// A walker in a door's box pushes it with his horizontal speed.
void walkerPushesDoor(const velmoor::Character& walker, velmoor::Door& door);
// Tells the archer whether he touches a ladder this frame, and which one.
void touchLadders(velmoor::Player& player, flixel::FlxBasic* ladders);
// Touching the crown takes it and shows the way back to the horse.
void touchCrown(velmoor::Crown& crown, flixel::FlxObject& taker, velmoor::WinPointer& pointer);
// At the horse with the crown taken, he wins.
void reachHorse(velmoor::Player& player, flixel::FlxObject& spawn, const velmoor::Crown& crown);
// The first of the archer's arrows to touch the crank lets the drawbridge down.
void arrowsTurnCrank(velmoor::Crank& crank, flixel::FlxBasic* arrows,
                     velmoor::Drawbridge& drawbridge);
// Once he has won there is no way left to point.
void pointerAfterWin(const velmoor::Player& player, velmoor::WinPointer& pointer);
// An archer flush against a wall (or the upright bridge) on the side he walks toward stays where
// he is, rather than stepping in and being put back out by the next separation.
void stillAgainstWalls(const Level& level);
// A guard still in the fight who touches the archer kills him; the music stops with him.
void guardsTouch(velmoor::Player& player, flixel::FlxBasic* guards);

// Once, as the bridge lands: figures it landed on stand on it, and arrows that were stuck in the
// upright bridge fall.
void settleOnBridge(const Level& level);
// A ladder drawn with its top flush with the floor it leads to, or a few px above it, is made
// to reach the archer's climbing lip above that floor, so he steps off at the top and steps on
// from beside the shaft whatever its maker drew.
void fitLadder(velmoor::Ladder& ladder, const flixel::FlxTilemap& walls);
// Whether a box shares area with a solid tile of the collision layer or the landed drawbridge.
bool solidAt(const Level& level, const flixel::FlxRect& box);

}  // namespace PlayRules
