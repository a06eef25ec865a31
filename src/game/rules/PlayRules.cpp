#include "game/rules/PlayRules.h"

#include <cmath>

#include "flixel/FlxG.h"
#include "flixel/group/FlxGroup.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/tile/FlxTilemap.h"
#include "game/entities/Arrow.h"
#include "game/entities/Crank.h"
#include "game/entities/Crown.h"
#include "game/entities/Door.h"
#include "game/entities/Drawbridge.h"
#include "game/entities/Enemy.h"
#include "game/entities/Ladder.h"
#include "game/entities/Player.h"
#include "game/entities/Spawn.h"
#include "game/entities/WinPointer.h"

using flixel::FlxG;
using flixel::FlxObject;
using namespace velmoor;

namespace PlayRules {

namespace {
// An arrow hitting a guard bounces back at this part of its horizontal speed.
constexpr double ARROW_REBOUND = -0.1;
// A shut door divides a flying arrow's speed by this on each frame of overlap.
constexpr double DOOR_DRAG = 1.2;
}  // namespace

void apply(const Level& level) {
    Player& player = *level.player;
    // Without a bow (no player in the map) there are no arrows, and every arrow test finds nothing.
    // Nothing here changes what he holds: his arrows are looked up once.
    flixel::FlxBasic* const arrows = player.getArrows();

    FlxG::collide(level.guards, level.walls);
    FlxG::collide(&player, level.walls);
    stillAgainstWalls(level);
    if (arrows != nullptr) {
        FlxG::collide(arrows, level.walls);
        FlxG::overlap(arrows, level.doors, [](FlxObject* a, FlxObject* b) {
            arrowMeetsDoor(*static_cast<Arrow*>(a), *static_cast<Door*>(b));
        });
        FlxG::overlap(arrows, level.guards, [&level](FlxObject* a, FlxObject* b) {
            arrowMeetsGuard(*static_cast<Arrow*>(a), *static_cast<Enemy*>(b), *level.guards);
        });
    }
    touchLadders(player, level.ladders);
    const auto doorPush = [](FlxObject* a, FlxObject* b) {
        walkerPushesDoor(*static_cast<Character*>(a), *static_cast<Door*>(b));
    };
    FlxG::overlap(&player, level.doors, doorPush);
    FlxG::overlap(level.guards, level.doors, doorPush);
    FlxG::collide(&player, level.drawbridge);
    FlxG::collide(level.guards, level.drawbridge);
    if (arrows != nullptr) {
        FlxG::collide(arrows, level.drawbridge);
    }

    reachHorse(player, *level.spawn, *level.crown);
    if (arrows != nullptr) {
        arrowsTurnCrank(*level.crank, arrows, *level.drawbridge);
    }
    touchCrown(*level.crown, player, *level.winPointer);
    pointerAfterWin(player, *level.winPointer);
    guardsTouch(player, level.guards);
}

void stillAgainstWalls(const Level& level) {
    Player& player = *level.player;
    if (player.velocity.x == 0) {
        return;
    }
    // A sliver of his height just beyond the side he walks toward, clear of the floor and the
    // ceiling he stands against.
    constexpr double HAIR = 0.01;
    constexpr double CLEAR = 1;
    const double edge = player.velocity.x > 0 ? player.x + player.width : player.x - HAIR;
    const flixel::FlxRect ahead(edge, player.y + CLEAR, HAIR, player.height - 2 * CLEAR);
    if (solidAt(level, ahead)) {
        // Flush against it already: a step would only carry him in for the next update's
        // separation to take him out again.
        player.velocity.x = 0;
    }
}

void pointerAfterWin(const Player& player, WinPointer& pointer) {
    if (player.hasWon) {
        pointer.visible = false;
    }
}

void arrowMeetsGuard(Arrow& arrow, Enemy& enemy, flixel::FlxGroup& guards) {
    if (arrow.hasHit) {
        return;
    }
    // A resting arrow, or one moving exactly along an axis, counts as stopped.
    if (arrow.velocity.x == 0 || arrow.velocity.y == 0) {
        return;
    }
    arrow.hasHit = true;
    enemy.getHit(
        std::sqrt(arrow.velocity.x * arrow.velocity.x + arrow.velocity.y * arrow.velocity.y));
    arrow.velocity.x = arrow.velocity.x * ARROW_REBOUND;
    if (enemy.health <= 0) {
        guards.remove(&enemy, true);
    }
}

void arrowMeetsDoor(Arrow& arrow, Door& door) {
    if (arrow.dead) {
        return;
    }
    if (door.isShut()) {
        arrow.velocity.x /= DOOR_DRAG;
        arrow.velocity.y /= DOOR_DRAG;
        door.hitDoor(arrow.velocity.x);
    }
}

void walkerPushesDoor(const Character& walker, Door& door) {
    door.hitDoor(walker.velocity.x);
}

void touchLadders(Player& player, flixel::FlxBasic* ladders) {
    player.onLadder(FlxG::overlap(&player, ladders, [&player](FlxObject* a, FlxObject* b) {
        player.ladderPosition(static_cast<Player*>(a), static_cast<Ladder*>(b));
    }));
}

void touchCrown(Crown& crown, FlxObject& taker, WinPointer& pointer) {
    if (FlxG::overlap(&crown, &taker)) {
        crown.takeCrown();
        pointer.enable();
    }
}

void reachHorse(Player& player, FlxObject& spawn, const Crown& crown) {
    if (FlxG::overlap(&player, &spawn) && crown.isTaken()) {
        player.win();
    }
}

void arrowsTurnCrank(Crank& crank, flixel::FlxBasic* arrows, Drawbridge& drawbridge) {
    if (FlxG::overlap(&crank, arrows) && !crank.getActivated()) {
        drawbridge.fall();
        crank.spin();
    }
}

void guardsTouch(Player& player, flixel::FlxBasic* guards) {
    if (FlxG::overlap(&player, guards)) {
        player.die();
        FlxG::sound.stopMusic();
    }
}

void settleOnBridge(const Level& level) {
    const flixel::FlxRect bridge = level.drawbridge->getHitbox();
    auto standOnBridge = [&](Character* figure) {
        if (figure == nullptr || !figure->exists || !figure->getHitbox().overlaps(bridge)) {
            return;
        }
        const double w = figure->width;
        const double h = figure->height;
        const double centre = figure->x + w / 2;
        // Onto the deck if there is room above it; else beside the deck at its level, the
        // nearer side first; else under it. Left where it stood only if none of them is free.
        const double left = bridge.x - w;
        const double right = bridge.right();
        const bool leftFirst = centre - bridge.x <= bridge.right() - centre;
        const flixel::FlxRect places[] = {
            {figure->x, bridge.y - h, w, h},
            {leftFirst ? left : right, bridge.y - h, w, h},
            {leftFirst ? right : left, bridge.y - h, w, h},
            {figure->x, bridge.bottom(), w, h},
        };
        for (const flixel::FlxRect& place : places) {
            if (!level.walls->overlapsRect(place) && !place.overlaps(bridge)) {
                figure->setPosition(place.x, place.y);
                figure->velocity.y = 0;
                return;
            }
        }
    };
    standOnBridge(level.player);
    for (flixel::FlxBasic* member : level.guards->members) {
        standOnBridge(dynamic_cast<Character*>(member));
    }
    if (auto* arrows = level.player->getArrows()) {
        for (Arrow* arrow : arrows->members) {
            if (arrow == nullptr || !arrow->exists || !arrow->dead) {
                continue;
            }
            // An arrow stuck in the bridge's face now hangs in the air: it drops.
            const flixel::FlxRect box = arrow->getHitbox();
            const flixel::FlxRect around(box.x - 1, box.y - 1, box.width + 2, box.height + 2);
            if (!solidAt(level, around)) {
                arrow->loosen();
            }
        }
    }
}

void fitLadder(Ladder& ladder, const flixel::FlxTilemap& walls) {
    if (walls.tileWidth <= 0 || walls.tileHeight <= 0) {
        return;
    }
    // How far above its floor a ladder's top may be drawn and still be taken to lead to it (the
    // map checker warns about a top further from a floor).
    constexpr double MAX_LIP = 4;
    const double th = walls.tileHeight;
    const double tw = walls.tileWidth;
    const int row = static_cast<int>(std::ceil((ladder.y - walls.y) / th));
    const double floor = walls.y + row * th;
    if (floor - ladder.y > MAX_LIP) {
        return;
    }
    // A floor's top there beside the shaft, on either side.
    const int leftColumn = static_cast<int>(std::floor((ladder.x - walls.x) / tw)) - 1;
    const int rightColumn = static_cast<int>(std::ceil((ladder.x + ladder.width - walls.x) / tw));
    const auto floorTop = [&walls, row](int column) {
        return walls.isSolidTile(column, row) && !walls.isSolidTile(column, row - 1);
    };
    if (!floorTop(leftColumn) && !floorTop(rightColumn)) {
        return;
    }
    const double bottom = ladder.y + ladder.height;
    ladder.y = floor - Player::TOP_LIP;
    ladder.height = bottom - ladder.y;
}

bool solidAt(const Level& level, const flixel::FlxRect& box) {
    if (level.walls->overlapsRect(box)) {
        return true;
    }
    return level.drawbridge->exists && level.drawbridge->getHitbox().overlaps(box);
}

}  // namespace PlayRules
