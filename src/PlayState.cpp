#include "PlayState.h"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include "MenuState.h"
#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxDebugDraw.h"
#include "flixel/text/FlxBitmapText.h"
#include "flixel/tile/FlxTilemap.h"
#include "flixel/tiled/TiledMap.h"
#include "flixel/util/FlxJson.h"
#include "velmoor/Arrow.h"
#include "velmoor/Background.h"
#include "velmoor/Bow.h"
#include "velmoor/Cloud.h"
#include "velmoor/Controls.h"
#include "velmoor/Crank.h"
#include "velmoor/Crown.h"
#include "velmoor/Door.h"
#include "velmoor/Drawbridge.h"
#include "velmoor/Enemy.h"
#include "velmoor/Ladder.h"
#include "velmoor/Painting.h"
#include "velmoor/PixelText.h"
#include "velmoor/Player.h"
#include "velmoor/Spawn.h"
#include "velmoor/Sword.h"
#include "velmoor/Throne.h"
#include "velmoor/Tools.h"
#include "velmoor/Torch.h"
#include "velmoor/Tree.h"
#include "velmoor/WinPointer.h"

using flixel::FlxG;
using flixel::FlxObject;
using flixel::FlxTilemap;
using namespace velmoor;

// Static, so the number outlives the state object that set it.
int PlayState::levelOn = 0;
// While this is not empty it takes precedence over the level number in loadMap.
std::string PlayState::mapFile;

namespace {

// A door counts as shut while its horizontal stretch is within this of zero.
constexpr double SHUT_DOOR_SCALE = 0.2;
// In pixels, from the centre of the bow to the centre of the crosshair.
constexpr double CROSSHAIR_DISTANCE = 120;
constexpr double POWER_TEXT_OFFSET = 15;
constexpr double MUSIC_VOLUME = 0.1;

// Stops the track but keeps the sound object, which is why create tests playing() as well as null
// before starting music again.
void stopMusic() {
    if (FlxG::sound.music != nullptr) {
        FlxG::sound.music->stop();
    }
}

}  // namespace

// Records the level number and nothing more; the world is built in create, which reads it back
// from levelOn.
PlayState::PlayState(int level) : FlxState() {
    levelOn = level;
}

void PlayState::create() {
    // A confirm, menu or jump input still held from the level select (START, SPACE, pad A, the
    // left trigger) would leave the level or jump at once; it counts once it has been let go.
    Controls::ignoreUntilReleased(
        {flixel::FlxKey::SPACE, flixel::FlxKey::ENTER, flixel::FlxKey::ESCAPE},
        {flixel::FlxGamepadInputID::A, flixel::FlxGamepadInputID::ACCEPT,
         flixel::FlxGamepadInputID::LEFT_TRIGGER, flixel::FlxGamepadInputID::START});
    FlxG::mouse.visible = true;
    // Made before the map is read because enemies are handed this pointer as they spawn, wherever
    // the player object stands in the map's list.
    tobb = FlxG::make<Player>(0, 0);
    // These three groups serve as collision lists and are not added to the state here. Enemies and
    // doors are added to the state one by one as well, while ladders go into their group alone.
    characters = FlxG::make<flixel::FlxGroup>();
    ladders = FlxG::make<flixel::FlxGroup>();
    doors = FlxG::make<flixel::FlxGroup>();

    sceneBackground = FlxG::make<Background>(5000);
    add(sceneBackground);

    gameCrank = FlxG::make<Crank>(-100, -100);
    gameCrank->exists = false;
    gameCrown = FlxG::make<Crown>(-100, -100);
    gameDrawbridge = FlxG::make<Drawbridge>(-100, -100, 0, 0);
    gameDrawbridge->exists = false;
    gameSpawn = FlxG::make<Spawn>(-100, -100, 0, 0);

    loadMap(levelOn);
    gameDrawbridge->onFlat = [this] { settleOnBridge(); };

    powerText = PixelText::create("");
    add(powerText);

    crosshair = FlxG::make<flixel::FlxSprite>(0, 0, "assets/images/cursor.png");
    crosshair->visible = false;
    add(crosshair);

    // Also has to follow loadMap: the player object swaps in a new gameSpawn, and the pointer must
    // be given that one.
    winPointer = FlxG::make<WinPointer>(gameSpawn, tobb);
    add(winPointer);

    clouds = FlxG::make<flixel::FlxTypedGroup<Cloud>>();
    add(clouds);

    FlxG::camera->follow(tobb, flixel::FlxCameraFollowStyle::PLATFORMER, 1);

    // Music that is already playing carries on through a change of level instead of starting over.
    if (FlxG::sound.music == nullptr || !FlxG::sound.music->playing()) {
        flixel::FlxSound* music = FlxG::sound.recycleMusic();
        music->loadEmbedded("assets/sounds/music.mp3");
        music->volume = MUSIC_VOLUME;
        music->looped = true;
        music->play();
    }
}

// Picks the map and its tile sheet, then walks the layers in file order, sending tile layers to a
// tilemap and object layers to spawnObjects.
void PlayState::loadMap(int level) {
    levelFront = FlxG::make<FlxTilemap>();
    levelMid = FlxG::make<FlxTilemap>();
    levelBack = FlxG::make<FlxTilemap>();
    levelCollide = FlxG::make<FlxTilemap>();
    // Added back to front, since members draw in the order they were added. Objects spawned
    // further down therefore draw over all four tilemaps.
    add(levelBack);
    add(levelMid);
    add(levelFront);
    add(levelCollide);

    std::string mapPath;
    std::string sheetPath;
    if (!mapFile.empty()) {
        mapPath = mapFile;
    } else if (level >= 1 && level <= 3) {
        const std::string n = std::to_string(level);
        mapPath = "assets/maps/level" + n + "/level" + n + "_map.tmx";
        sheetPath = "assets/maps/level" + n + "/level" + n + "_tiles.png";
    } else {
        return;
    }

    const flixel::TiledMap map(mapPath);
    // Still empty only when mapFile was used; the numbered levels have set their sheet above.
    if (sheetPath.empty()) {
        sheetPath = playerMapSheet(map, mapPath);
    }
    bgColor = map.backgroundColor;

    for (const flixel::TiledLayer* layer : map.layers) {
        if (layer->type == flixel::TiledLayerType::TILE) {
            const auto& tiles = static_cast<const flixel::TiledTileLayer&>(*layer);
            FlxTilemap* target = tilemapFor(tiles.name);
            if (target == nullptr) {
                continue;
            }
            // Tiles are 16 by 16 pixels. The closing ones are the starting, first drawn and first
            // solid index, so a 0 in the map is an empty cell and numbering begins at 1.
            target->loadMapFromArray(tiles.tileArray, tiles.width, tiles.height, sheetPath, 16, 16,
                                     flixel::FlxTilemapAutoTiling::OFF, 1, 1, 1);
            // Limits camera scrolling to the size of this layer; when several layers match, the
            // last one loaded decides.
            target->follow();
        } else if (layer->type == flixel::TiledLayerType::OBJECT) {
            spawnObjects(static_cast<const flixel::TiledObjectLayer&>(*layer));
        }
    }
}

// Matches the layer name exactly, case included. Null means the layer has no tilemap, and loadMap
// skips it.
flixel::FlxTilemap* PlayState::tilemapFor(const std::string& layerName) const {
    if (layerName == "collide") {
        return levelCollide;
    }
    if (layerName == "front") {
        return levelFront;
    }
    if (layerName == "back") {
        return levelBack;
    }
    if (layerName == "mid") {
        return levelMid;
    }
    return nullptr;
}

std::string PlayState::playerMapSheet(const flixel::TiledMap& map, const std::string& mapPath) {
    // A player's own map shows the image its first tileset names, found next to the map.
    std::string image;
    for (const auto& tileset : map.tilesets) {
        // An external tileset's image is relative to its .tsx; this is the same file seen from
        // the map's folder.
        if (!tileset.imagePathFromMap.empty()) {
            image = tileset.imagePathFromMap;
            break;
        }
    }
    if (image.empty()) {
        throw flixel::AssetError(mapPath, "its tileset names no tile-sheet image");
    }
    // The join and clean-up work on the path text without touching the disk: maps/a/b.tmx with
    // ../tiles.png gives maps/a/../tiles.png, then maps/tiles.png.
    const std::filesystem::path sheet = std::filesystem::path(mapPath).parent_path() / image;
    return sheet.lexically_normal().string();
}

void PlayState::spawnObjects(const flixel::TiledObjectLayer& layer) {
    for (const auto& object : layer.objects) {
        spawnObject(object);
    }
}

// Turns one map object into a game object according to its type text. An unknown type is ignored,
// so a map may hold objects the game does not use.
void PlayState::spawnObject(const flixel::TiledObject& object) {
    const std::string& type = object.type;
    const double x = object.x;
    const double y = object.y;
    if (type == "crank") {
        gameCrank->setPosition(x, y);
        gameCrank->exists = true;
        add(gameCrank);
    } else if (type == "crown") {
        gameCrown->setPosition(x, y);
        add(gameCrown);
    } else if (type == "door") {
        auto* door = FlxG::make<Door>(x, y);
        add(door);
        // Needed besides add: the state updates and draws the door, while this group is what the
        // overlap tests in update look through.
        doors->add(door);
    } else if (type == "drawBridge") {
        gameDrawbridge = FlxG::make<Drawbridge>(x, y, object.width, object.height);
        add(gameDrawbridge);
    } else if (type == "enemy") {
        auto* enemy = FlxG::make<Enemy>(tobb, x, y);
        characters->add(enemy);
        add(enemy);
        enemy->pickupArm(FlxG::make<Sword>());
        // Keeps enemies listed after hitEnemy has taken them out of characters, so writeTrace can
        // still report them.
        enemies_.push_back(enemy);
    } else if (type == "ladder") {
        ladders->add(FlxG::make<Ladder>(x, y, object.width, object.height));
    } else if (type == "painting") {
        add(FlxG::make<Painting>(x, y));
    } else if (type == "player") {
        // Moves the existing player instead of making another, because enemies may already hold
        // its pointer.
        tobb->setPosition(x, y);
        add(tobb);
        tobb->pickupArm(FlxG::make<Bow>(600, 1, 100));
        // The rectangle drawn for the player in the map doubles as the zone to which the crown
        // must be brought back.
        gameSpawn = FlxG::make<Spawn>(x, y, object.width, object.height);
        add(gameSpawn);
    } else if (type == "throne") {
        add(FlxG::make<Throne>(x, y));
    } else if (type == "torch") {
        add(FlxG::make<Torch>(x, y));
    } else if (type == "tree") {
        add(FlxG::make<Tree>(x, y));
    }
}

void PlayState::update(double elapsed) {
    // Without a bow (no player in the map) there are no arrows, and every arrow test finds nothing.
    auto arrows = [this]() -> flixel::FlxBasic* { return tobb->getArrows(); };

    FlxG::collide(characters, levelCollide);
    FlxG::collide(tobb, levelCollide);
    if (arrows() != nullptr) {
        FlxG::collide(arrows(), levelCollide);
        // The static casts here and below hold because each group receives a single kind of object
        // and the callback gets its arguments in the order the groups were passed.
        FlxG::overlap(arrows(), doors, [this](FlxObject* a, FlxObject* b) {
            hitDoorArrow(static_cast<Arrow*>(a), static_cast<Door*>(b));
        });
        FlxG::overlap(arrows(), characters, [this](FlxObject* a, FlxObject* b) {
            hitEnemy(static_cast<Arrow*>(a), static_cast<Enemy*>(b));
        });
    }
    // ladderPosition runs during the overlap test, before onLadder receives the result. The result
    // is passed on every frame, false included, so the player also learns of leaving a ladder.
    tobb->onLadder(FlxG::overlap(tobb, ladders, [this](FlxObject* a, FlxObject* b) {
        tobb->ladderPosition(static_cast<Player*>(a), static_cast<Ladder*>(b));
    }));
    const auto doorPush = [this](FlxObject* a, FlxObject* b) {
        collideDoor(static_cast<Character*>(a), static_cast<Door*>(b));
    };
    // Overlap rather than collide, so a door is pushed by whoever touches it but does not block
    // them.
    FlxG::overlap(tobb, doors, doorPush);
    FlxG::overlap(characters, doors, doorPush);
    FlxG::collide(tobb, gameDrawbridge);
    FlxG::collide(characters, gameDrawbridge);
    if (arrows() != nullptr) {
        FlxG::collide(arrows(), gameDrawbridge);
    }

    // Being in the spawn zone is not enough, since the player starts there; the crown must have
    // been taken too. The crown test comes further down, so a crown picked up this frame counts
    // from the next.
    if (FlxG::overlap(tobb, gameSpawn) && gameCrown->isTaken()) {
        tobb->win();
    }
    // The null test must come first so that overlap is not called without an arrow group. Once the
    // crank reports itself activated, further hits no longer reach fall or spin.
    if (arrows() != nullptr && FlxG::overlap(gameCrank, arrows()) && !gameCrank->getActivated()) {
        gameDrawbridge->fall();
        gameCrank->spin();
    }
    if (FlxG::overlap(gameCrown, tobb)) {
        gameCrown->takeCrown();
        winPointer->enable();
    }
    // An enemy shot down to no health has been removed from characters by hitEnemy, so touching it
    // does not kill the player here.
    if (FlxG::overlap(tobb, characters)) {
        tobb->die();
        stopMusic();
    }
    // Only a draw of exactly 1 makes a cloud, which keeps them rare. recycle reuses a cloud that
    // no longer exists before it makes a new one, and the cloud enters from left of the map.
    if (Tools::myRandom(0, 1000) == 1) {
        Cloud* cloud = clouds->recycle([] { return FlxG::make<Cloud>(); });
        cloud->spawn(-100, Tools::myRandom(0, 200));
    }
    // Asking for the menu does not leave this function; the rest of the update still runs on this
    // state.
    if (Controls::menu()) {
        FlxG::switchTo<MenuState>();
        stopMusic();
    }

    FlxState::update(elapsed);

    // Runs after the members have moved, otherwise the crosshair and power text would trail the
    // bow by a frame.
    updateAim();
}

// Clears up after the bridge has come down: figures caught inside it are put on top, and arrows
// that lost their hold are released.
void PlayState::settleOnBridge() {
    const flixel::FlxRect bridge = gameDrawbridge->getHitbox();
    // The null test covers empty member slots and members that are not a Character, for which the
    // dynamic_cast below yields null.
    auto standOnBridge = [&](Character* figure) {
        if (figure == nullptr || !figure->exists || !figure->getHitbox().overlaps(bridge)) {
            return;
        }
        // Lifted onto the deck if there is room above it; otherwise left where it stood.
        const flixel::FlxRect lifted(figure->x, bridge.y - figure->height, figure->width,
                                     figure->height);
        // Tests the whole body at its new place against the level's solid tiles. With the bridge
        // at y 200 and a figure 30 high, that is the box from 170 to 200.
        if (levelCollide->overlapsRect(lifted)) {
            return;
        }
        figure->setPosition(figure->x, lifted.y);
        // Drops any falling speed gathered before the lift, which would otherwise drive the figure
        // back into the deck.
        figure->velocity.y = 0;
    };
    standOnBridge(tobb);
    for (flixel::FlxBasic* member : characters->members) {
        standOnBridge(dynamic_cast<Character*>(member));
    }
    if (auto* arrows = tobb->getArrows()) {
        for (Arrow* arrow : arrows->members) {
            if (arrow == nullptr || !arrow->exists || !arrow->dead) {
                continue;
            }
            // An arrow stuck in the bridge's face now hangs in the air: it drops.
            const flixel::FlxRect box = arrow->getHitbox();
            // Grown by one pixel on each side so that an arrow merely touching a surface still
            // counts as held: a box at 10,10 sized 8 by 4 becomes 9,9 sized 10 by 6.
            const flixel::FlxRect around(box.x - 1, box.y - 1, box.width + 2, box.height + 2);
            if (!solidAt(around)) {
                arrow->loosen();
            }
        }
    }
}

bool PlayState::solidAt(const flixel::FlxRect& box) const {
    if (levelCollide->overlapsRect(box)) {
        return true;
    }
    return gameDrawbridge->exists && gameDrawbridge->getHitbox().overlaps(box);
}

void PlayState::updateAim() {
    // Null when the player holds nothing or something other than a bow; the crosshair is then
    // hidden and the power text keeps its last value.
    Bow* bow = dynamic_cast<Bow*>(tobb->getArm());
    crosshair->visible = bow != nullptr && bow->active;
    double aimX = FlxG::mouse.x;
    double aimY = FlxG::mouse.y;
    if (crosshair->visible) {
        // Angle 0 points up and screen y grows downwards, hence the 90 degree turn. Angle 0 gives
        // cosine 0 and sine -1, placing the crosshair 120 pixels above the bow's centre; angle 90
        // places it 120 to the right.
        const double a = (bow->angle - 90) * std::numbers::pi / 180;
        crosshair->x =
            bow->x + bow->width * 0.5 + std::cos(a) * CROSSHAIR_DISTANCE - crosshair->width * 0.5;
        crosshair->y =
            bow->y + bow->height * 0.5 + std::sin(a) * CROSSHAIR_DISTANCE - crosshair->height * 0.5;
        FlxG::mouse.visible = false;
        // Half the size is added back so the power text is placed from the crosshair's centre, not
        // its corner.
        aimX = crosshair->x + crosshair->width * 0.5;
        aimY = crosshair->y + crosshair->height * 0.5;
    } else {
        // Without a crosshair the mouse pointer returns, except for gamepad players, who have no
        // use for it.
        FlxG::mouse.visible = !Controls::usingGamepad;
    }
    powerText->x = aimX + POWER_TEXT_OFFSET;
    powerText->y = aimY;
    if (bow != nullptr) {
        powerText->text = std::to_string(bow->getPower()) + "%";
    }
}

void PlayState::hitEnemy(Arrow* arrow, Enemy* enemy) {
    // The arrow can overlap the enemy for several frames, and this flag limits it to one wound.
    if (arrow->hasHit) {
        return;
    }
    // An arrow with no speed along either axis, such as one at rest, does no harm and is not
    // marked as having hit.
    if (arrow->velocity.x == 0 || arrow->velocity.y == 0) {
        return;
    }
    arrow->hasHit = true;
    // Damage is based on the full speed, so it must be worked out before the rebound below changes
    // it: 300 across and 400 down give 500.
    enemy->getHit(
        std::sqrt(arrow->velocity.x * arrow->velocity.x + arrow->velocity.y * arrow->velocity.y));
    // Bounces the arrow back at a tenth of its sideways speed, 300 becoming -30, while its
    // vertical speed is kept.
    arrow->velocity.x = arrow->velocity.x * -0.1;
    if (enemy->health <= 0) {
        // Closes the gap in the group's list. The enemy stays in the state and in enemies_, but no
        // longer collides, stops arrows or kills.
        characters->remove(enemy, true);
    }
}

void PlayState::hitDoorArrow(Arrow* arrow, Door* door) {
    if (arrow->dead) {
        return;
    }
    // Only a nearly shut door resists; once its stretch passes 0.2 either way, arrows fly through
    // unslowed.
    if (door->scale.x >= -SHUT_DOOR_SCALE && door->scale.x <= SHUT_DOOR_SCALE) {
        // Applied on each frame of contact while the door stays shut: 600 falls to 500, then to
        // about 417. The door is pushed with the already reduced speed.
        arrow->velocity.x /= 1.2;
        arrow->velocity.y /= 1.2;
        door->hitDoor(arrow->velocity.x);
    }
}

// Passes the signed sideways speed, so the door can tell which side the push comes from.
void PlayState::collideDoor(Character* character, Door* door) {
    door->hitDoor(character->velocity.x);
}

// Writes a snapshot of the level as fields of an object the caller has already opened. Each
// beginObject or beginArray must be matched by its end, or the keys that follow land at the wrong
// depth.
void PlayState::writeTrace(flixel::JsonWriter& out) const {
    out.field("levelOn", levelOn);
    out.key("player").beginObject();
    out.field("x", tobb->x).field("y", tobb->y);
    out.field("vx", tobb->velocity.x).field("vy", tobb->velocity.y);
    out.field("scaleX", tobb->scale.x);
    out.field("anim", tobb->animation.name());
    out.field("jumping", tobb->jumping).field("isOnLadder", tobb->isOnLadder);
    out.field("dead", tobb->dead).field("hasWon", tobb->hasWon);
    out.field("counter", tobb->counter);
    out.endObject();

    const Bow* bow = dynamic_cast<const Bow*>(tobb->getArm());
    out.key("bow");
    if (bow == nullptr) {
        // The key is written either way, so a reader finds null instead of a missing bow entry.
        out.null();
    } else {
        out.beginObject();
        out.field("x", bow->x).field("y", bow->y).field("angle", bow->angle);
        out.field("power", bow->getPower()).field("charging", bow->charging);
        out.field("active", bow->active).field("visible", bow->visible);
        out.endObject();
    }

    out.key("arrows").beginArray();
    // Without an arrow group the array is still written, only empty.
    if (const auto* arrows = tobb->getArrows()) {
        for (const Arrow* a : arrows->members) {
            if (a == nullptr) {
                continue;
            }
            out.beginObject();
            out.field("x", a->x)
                .field("y", a->y)
                .field("vx", a->velocity.x)
                .field("vy", a->velocity.y);
            out.field("angle", a->angle).field("exists", a->exists);
            out.field("dead", a->dead).field("hasHit", a->hasHit);
            out.endObject();
        }
    }
    out.endArray();

    out.key("enemies").beginArray();
    for (const Enemy* e : enemies_) {
        out.beginObject();
        out.field("x", e->x).field("y", e->y).field("vx", e->velocity.x);
        out.field("health", e->health).field("detected", e->detected);
        // Shows whether the enemy still takes part in collisions, which exists alone does not
        // tell.
        out.field("exists", e->exists).field("inCharacters", characters->contains(e));
        out.endObject();
    }
    out.endArray();

    out.key("crown").beginObject();
    out.field("x", gameCrown->x).field("y", gameCrown->y);
    out.field("taken", gameCrown->isTaken()).field("inState", contains(gameCrown));
    out.endObject();

    out.key("crank").beginObject();
    out.field("x", gameCrank->x).field("y", gameCrank->y);
    out.field("exists", gameCrank->exists).field("activated", gameCrank->getActivated());
    out.endObject();

    out.key("drawbridge").beginObject();
    out.field("x", gameDrawbridge->x).field("y", gameDrawbridge->y);
    out.field("width", gameDrawbridge->width).field("height", gameDrawbridge->height);
    out.field("angle", gameDrawbridge->angle).field("exists", gameDrawbridge->exists);
    out.endObject();

    out.key("doors").beginArray();
    for (const flixel::FlxBasic* d : doors->members) {
        if (const auto* door = dynamic_cast<const Door*>(d)) {
            out.beginObject()
                .field("x", door->x)
                .field("y", door->y)
                .field("scaleX", door->scale.x)
                .endObject();
        }
    }
    out.endArray();

    out.key("ladders").beginArray();
    for (const flixel::FlxBasic* l : ladders->members) {
        if (const auto* ladder = dynamic_cast<const Ladder*>(l)) {
            out.beginObject();
            out.field("x", ladder->x).field("y", ladder->y);
            out.field("width", ladder->width).field("height", ladder->height);
            out.endObject();
        }
    }
    out.endArray();

    out.key("spawn").beginObject();
    out.field("x", gameSpawn->x).field("y", gameSpawn->y);
    out.field("width", gameSpawn->width).field("height", gameSpawn->height);
    out.endObject();

    out.key("winPointer").beginObject();
    out.field("x", winPointer->x).field("y", winPointer->y);
    out.field("angle", winPointer->angle).field("visible", winPointer->visible);
    out.endObject();

    out.key("crosshair").beginObject();
    out.field("x", crosshair->x).field("y", crosshair->y).field("visible", crosshair->visible);
    out.endObject();

    out.field("powerText", powerText->text);
    out.field("clouds", clouds->countLiving());
    out.field("bgColor", bgColor);
}

// Outlines zones that matter to the rules: the ladders, which are not members of the state, and
// the spawn area where the level is won.
void PlayState::drawDebug() const {
    using flixel::FlxDebugDraw;
    for (const flixel::FlxBasic* l : ladders->members) {
        if (const auto* ladder = dynamic_cast<const Ladder*>(l)) {
            FlxDebugDraw::outline(*ladder, FlxDebugDraw::ZONE_COLOR);
        }
    }
    FlxDebugDraw::outline(*gameSpawn, FlxDebugDraw::SPAWN_COLOR);
}
