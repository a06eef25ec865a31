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
    auto arrows = [&player]() -> flixel::FlxBasic* { return player.getArrows(); };

    FlxG::collide(level.guards, level.walls);
    FlxG::collide(&player, level.walls);
    if (arrows() != nullptr) {
        FlxG::collide(arrows(), level.walls);
        FlxG::overlap(arrows(), level.doors, [](FlxObject* a, FlxObject* b) {
            arrowMeetsDoor(*static_cast<Arrow*>(a), *static_cast<Door*>(b));
        });
        FlxG::overlap(arrows(), level.guards, [&level](FlxObject* a, FlxObject* b) {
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
    if (arrows() != nullptr) {
        FlxG::collide(arrows(), level.drawbridge);
    }

    reachHorse(player, *level.spawn, *level.crown);
    if (arrows() != nullptr) {
        arrowsTurnCrank(*level.crank, arrows(), *level.drawbridge);
    }
    touchCrown(*level.crown, player, *level.winPointer);
    guardsTouch(player, level.guards);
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
        // Lifted onto the deck if there is room above it; otherwise left where it stood.
        const flixel::FlxRect lifted(figure->x, bridge.y - figure->height, figure->width,
                                     figure->height);
        if (level.walls->overlapsRect(lifted)) {
            return;
        }
        figure->setPosition(figure->x, lifted.y);
        figure->velocity.y = 0;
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

bool solidAt(const Level& level, const flixel::FlxRect& box) {
    if (level.walls->overlapsRect(box)) {
        return true;
    }
    return level.drawbridge->exists && level.drawbridge->getHitbox().overlaps(box);
}

}  // namespace PlayRules
