#include "game/screens/PlayState.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <numbers>
#include <string>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/FlxSprite.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/system/FlxDebugDraw.h"
#include "flixel/text/FlxBitmapText.h"
#include "flixel/tile/FlxTilemap.h"
#include "flixel/tiled/TiledMap.h"
#include "flixel/util/FlxJson.h"
#include "game/entities/Arrow.h"
#include "game/entities/Background.h"
#include "game/entities/Bow.h"
#include "game/entities/Cloud.h"
#include "game/entities/Crank.h"
#include "game/entities/Crown.h"
#include "game/entities/Door.h"
#include "game/entities/Drawbridge.h"
#include "game/entities/Enemy.h"
#include "game/entities/Ladder.h"
#include "game/entities/Painting.h"
#include "game/entities/Player.h"
#include "game/entities/Spawn.h"
#include "game/entities/Sword.h"
#include "game/entities/Throne.h"
#include "game/entities/Torch.h"
#include "game/entities/Tree.h"
#include "game/entities/WinPointer.h"
#include "game/level/LevelLayers.h"
#include "game/level/LevelMap.h"
#include "game/level/Levels.h"
#include "game/level/MapRules.h"
#include "game/level/MapWatch.h"
#include "game/rules/PlayRules.h"
#include "game/run/Controls.h"
#include "game/run/GameOptions.h"
#include "game/run/StartupCheck.h"
#include "game/run/Tools.h"
#include "game/screens/MenuState.h"
#include "game/screens/PixelText.h"
#include "game/screens/TouchControls.h"
#include "game/screens/WatchBand.h"
#include "platform/FileRead.h"
#include "platform/Log.h"

using flixel::FlxG;
using flixel::FlxObject;
using flixel::FlxTilemap;
using namespace velmoor;

namespace {

constexpr double CROSSHAIR_DISTANCE = 120;
constexpr double POWER_TEXT_OFFSET = 15;
constexpr double MUSIC_VOLUME = 0.1;
constexpr int CLOUDS_MADE_AHEAD = 16;
// The read-out after a release too short to fire: red, in flashes this many updates long.
constexpr uint32_t MISFIRE_COLOR = 0xFFFF4A3A;
constexpr int MISFIRE_FLASH = 5;
// The caption after a win or a death is twice the pixel font's size.
constexpr int CAPTION_SCALE = 2;

// "key": {the entity's own trace fields}.
template <typename T>
void writeObject(flixel::JsonWriter& out, const char* key, const T& entity) {
    out.key(key).beginObject();
    entity.writeTrace(out);
    out.endObject();
}

// "key": [{fields of each member}, ...].
template <typename T>
void writeEach(flixel::JsonWriter& out, const char* key, const flixel::FlxTypedGroup<T>& group) {
    out.key(key).beginArray();
    for (const T* member : group.members) {
        if (member != nullptr) {
            out.beginObject();
            member->writeTrace(out);
            out.endObject();
        }
    }
    out.endArray();
}

}  // namespace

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
    tobb = FlxG::make<Player>(0, 0);
    characters = FlxG::make<flixel::FlxGroup>();
    ladders = FlxG::make<flixel::FlxTypedGroup<Ladder>>();
    doors = FlxG::make<flixel::FlxTypedGroup<Door>>();

    sceneBackground = FlxG::make<Background>(5000);
    add(sceneBackground);
    // Clouds belong to the sky: behind the castle, in front of the mountains only.
    clouds = FlxG::make<flixel::FlxTypedGroup<Cloud>>();
    add(clouds);

    gameCrank = FlxG::make<Crank>(-100, -100);
    gameCrank->exists = false;
    gameCrown = FlxG::make<Crown>(-100, -100);
    gameDrawbridge = FlxG::make<Drawbridge>(-100, -100, 0, 0);
    gameDrawbridge->exists = false;
    gameSpawn = FlxG::make<Spawn>(-100, -100, 0, 0);

    loadMap(levelOn);
    gameDrawbridge->onFlat = [this] { PlayRules::settleOnBridge(rulesLevel()); };
    attempt_.begin(*this, tobb, mapFile.empty() ? levelOn : 0);

    powerText = PixelText::create("");
    add(powerText);

    crosshair = FlxG::make<flixel::FlxSprite>(0, 0, "assets/images/cursor.png");
    crosshair->visible = false;
    add(crosshair);

    winPointer = FlxG::make<WinPointer>(gameSpawn, tobb);
    add(winPointer);

    // Made now, waiting dead for their turn, so that play makes no cloud (a picture lookup and
    // an object each) while it runs: about as many as a level holds at once; a level that
    // wants more makes them. The first free one is taken, so they appear in the same order.
    for (int i = 0; i < CLOUDS_MADE_AHEAD; ++i) {
        clouds->add(FlxG::make<Cloud>())->kill();
    }

    FlxG::camera->follow(tobb, flixel::FlxCameraFollowStyle::PLATFORMER, 1);

    if (FlxG::sound.music == nullptr || !FlxG::sound.music->playing()) {
        FlxG::sound.playMusic("assets/sounds/music.mp3", MUSIC_VOLUME, true);
    }
    // Over everything of the level: the touch screen's pad and jump button.
    add(FlxG::make<TouchControls>());
    placeAfterReload();
}

void PlayState::loadMap(int level) {
    levelFront = FlxG::make<FlxTilemap>();
    levelMid = FlxG::make<FlxTilemap>();
    levelBack = FlxG::make<FlxTilemap>();
    levelCollide = FlxG::make<FlxTilemap>();
    // Inside the castle its back wall hides the mountains: no need to draw them there.
    if (sceneBackground != nullptr) {
        sceneBackground->drawnInFront = {levelBack, levelMid, levelFront, levelCollide};
    }

    std::string mapPath;
    std::string sheetPath;
    if (!mapFile.empty()) {
        mapPath = mapFile;
    } else if (Levels::find(level) != nullptr) {
        LevelFiles files = levelFiles(level);
        mapPath = std::move(files.map);
        sheetPath = std::move(files.sheet);
    } else {
        add(levelBack);
        add(levelMid);
        add(levelFront);
        add(levelCollide);
        return;
    }

    // A watched map plays its last save that loaded. Otherwise a shipped level plays what the
    // start-up check made ready and a restart after a death the map already read, unless the
    // files have changed since.
    std::shared_ptr<const LevelMap> ready;
    if (watching() && mapPath == mapFile) {
        ready = watchedLevel(mapPath);
    } else {
        std::shared_ptr<const LevelMap> kept = StartupCheck::checkedLevel(mapPath);
        loadedLevel = LevelMap::reuse(kept != nullptr ? kept : loadedLevel, mapPath, sheetPath);
        ready = loadedLevel;
        for (const LevelMap::Sheet& sheet : ready->sheets()) {
            FlxG::bitmap.keepDecoded(sheet.path, sheet.image);
        }
    }
    if (mapPath == mapFile) {
        ready->requirePlayable();
    }
    const flixel::TiledMap& map = ready->map();
    bgColor = map.backgroundColor;
    // The four layers in their order, each followed by the map's image layers drawn over it.
    const LevelPictures pictures = LevelPictures::of(*ready);
    for (flixel::FlxSprite* picture : pictures.slots[0]) {
        add(picture);
    }
    size_t slot = 1;
    for (FlxTilemap* layer : {levelBack, levelMid, levelFront, levelCollide}) {
        add(layer);
        for (flixel::FlxSprite* picture : pictures.slots[slot]) {
            add(picture);
        }
        ++slot;
    }

    // The world's floor, as the last named layer leaves the world's limits.
    double top = 0;
    double floor = Background::HEIGHT;
    for (const flixel::TiledLayer* layer : map.layers) {
        if (layer->type == flixel::TiledLayerType::TILE) {
            const auto& tiles = static_cast<const flixel::TiledTileLayer&>(*layer);
            FlxTilemap* target = tilemapFor(tiles.name);
            if (target == nullptr) {
                continue;
            }
            LevelLayers::fill(*target, *ready, tiles);
            target->follow();
            top = target->y;
            floor = target->y + target->height;
        } else if (layer->type == flixel::TiledLayerType::OBJECT) {
            spawnObjects(static_cast<const flixel::TiledObjectLayer&>(*layer));
        }
    }
    // Once every layer is in: a map may list its objects before its tiles.
    for (Ladder* ladder : ladders->members) {
        if (ladder != nullptr) {
            PlayRules::fitLadder(*ladder, *levelCollide);
        }
    }
    // The backdrop stands on the world's floor, whatever the map's height, and the map may do
    // without the mountains or the clouds.
    const LevelBackdrop backdrop = LevelBackdrop::of(map);
    cloudsShown_ = backdrop.clouds;
    // Clouds drift in the band of sky over the mountains, or at the top of a world lower than
    // them.
    skyTop_ = std::max(top, floor - Background::HEIGHT);
    if (sceneBackground != nullptr) {
        sceneBackground->standOn(floor);
        sceneBackground->visible = backdrop.mountains;
    }
}

PlayState::LevelFiles PlayState::levelFiles(int level) {
    const ShippedLevel* shipped = Levels::find(level);
    return shipped == nullptr ? LevelFiles{} : LevelFiles{shipped->map, shipped->sheet};
}

flixel::FlxTilemap* PlayState::tilemapFor(const std::string& layerName) const {
    if (layerName == MapRules::COLLIDE_LAYER) {
        return levelCollide;
    }
    if (layerName == MapRules::FRONT_LAYER) {
        return levelFront;
    }
    if (layerName == MapRules::BACK_LAYER) {
        return levelBack;
    }
    if (layerName == MapRules::MID_LAYER) {
        return levelMid;
    }
    return nullptr;
}

void PlayState::spawnObjects(const flixel::TiledObjectLayer& layer) {
    for (const auto& object : layer.objects) {
        spawnObject(object);
    }
}

void PlayState::spawnObject(const flixel::TiledObject& object) {
    // Classes the map rules do not know are skipped without a word.
    const MapObjectRule* rule = MapRules::find(object.type);
    if (rule == nullptr) {
        return;
    }
    const double x = object.x;
    const double y = object.y;
    switch (rule->spawns) {
        case MapSpawn::Crank:
            gameCrank->setPosition(x, y);
            gameCrank->exists = true;
            add(gameCrank);
            break;
        case MapSpawn::Crown:
            gameCrown->setPosition(x, y);
            add(gameCrown);
            break;
        case MapSpawn::Door: {
            auto* door = FlxG::make<Door>(x, y);
            add(door);
            doors->add(door);
            break;
        }
        case MapSpawn::Drawbridge:
            gameDrawbridge = FlxG::make<Drawbridge>(x, y, object.width, object.height);
            add(gameDrawbridge);
            break;
        case MapSpawn::Enemy: {
            auto* enemy = FlxG::make<Enemy>(tobb, x, y);
            characters->add(enemy);
            add(enemy);
            enemy->pickupArm(FlxG::make<Sword>());
            enemies_.push_back(enemy);
            break;
        }
        case MapSpawn::Ladder:
            ladders->add(FlxG::make<Ladder>(x, y, object.width, object.height));
            break;
        case MapSpawn::Painting:
            add(FlxG::make<Painting>(x, y));
            break;
        case MapSpawn::Player:
            // The horse first, so that he is drawn in front of it.
            gameSpawn = FlxG::make<Spawn>(x, y, object.width, object.height);
            add(gameSpawn);
            tobb->setPosition(x, y);
            add(tobb);
            tobb->pickupArm(FlxG::make<Bow>(600, 1, 100));
            break;
        case MapSpawn::Throne:
            add(FlxG::make<Throne>(x, y));
            break;
        case MapSpawn::Torch:
            add(FlxG::make<Torch>(x, y));
            break;
        case MapSpawn::Tree:
            add(FlxG::make<Tree>(x, y));
            break;
    }
}

PlayRules::Level PlayState::rulesLevel() const {
    return {tobb,           characters, ladders,   doors,      gameCrank,
            gameDrawbridge, gameCrown,  gameSpawn, winPointer, levelCollide};
}

void PlayState::update(double elapsed) {
    if (attempt_.hold()) {
        return;  // paused: the world stands still
    }
    PlayRules::apply(rulesLevel());
    // A map without clouds still rolls for them, so the rest of the level plays the same.
    if (Tools::myRandom(0, 1000) == 1 && cloudsShown_) {
        Cloud* cloud = clouds->recycle([] { return FlxG::make<Cloud>(); });
        cloud->spawn(-100, skyTop_ + Tools::myRandom(0, 200));
    }
    if (Controls::menu()) {
        FlxG::switchTo<MenuState>();
        FlxG::sound.stopMusic();
    }

    FlxState::update(elapsed);

    endWhenOver();
    updateAim();
    updateFeedback();
    attempt_.after();
    reloadWhenSaved();
}

void PlayState::endWhenOver() {
    switch (tobb->outcome()) {
        case Player::Outcome::None:
            return;
        case Player::Outcome::Dead:
            FlxG::sound.stopMusic();
            FlxG::switchTo<PlayState>(levelOn);
            return;
        case Player::Outcome::Won:
            FlxG::sound.stopMusic();
            FlxG::switchTo<MenuState>();
            return;
    }
}

void PlayState::updateFeedback() {
    tobb->carriedCrown = gameCrown->isTaken() ? gameCrown : nullptr;
}

std::string PlayState::caption() const {
    if (!contains(tobb)) {
        return "";
    }
    // A guard who catches the winner still kills him, and then the death is what happened.
    if (tobb->dead) {
        return DEATH_CAPTION;
    }
    if (tobb->hasWon) {
        return WIN_CAPTION;
    }
    return "";
}

void PlayState::draw() {
    FlxState::draw();
    drawCaption();
    attempt_.draw();
    if (watching()) {
        watchBand_.draw(mapWatch.error);
    }
}

void PlayState::drawCaption() {
    const std::string text = caption();
    if (text.empty()) {
        return;
    }
    if (caption_ == nullptr) {
        caption_ = PixelText::create("", 0, 0, CAPTION_SCALE);
        caption_->textColor = CAPTION_COLOR;
        caption_->scrollFactor.set(0, 0);
    }
    if (caption_->text != text) {
        caption_->text = text;
        caption_->updateHitbox();
    }
    // Centred on the screen, on whole pixels.
    caption_->x = std::floor((FlxG::width - caption_->width) / 2);
    caption_->y = std::floor((FlxG::height - caption_->height) / 2);
    PixelText::drawWithRim(*caption_);
}

bool PlayState::watching() {
    return GameOptions::current.watch && !mapFile.empty();
}

std::shared_ptr<const LevelMap> PlayState::watchedLevel(const std::string& mapPath) {
    if (!mapWatch.started()) {
        // The first load: a map that does not load stops the game as it would unwatched.
        loadWatched(mapPath);
        // The level maker edits in another window; the level goes on meanwhile, to show saves.
        if (FlxG::game != nullptr) {
            FlxG::game->pauseOnFocusLost = false;
        }
    }
    installWatchedSheet();
    return mapWatch.level;
}

namespace {

// The files of a level besides its map: its tile sheet and its external tilesets.
void watchFilesOf(const LevelMap& level, std::vector<std::string>& files,
                  std::vector<MapWatch::Stamp>& stamps) {
    for (const LevelMap::Sheet& sheet : level.sheets()) {
        files.push_back(sheet.path);
    }
    files.insert(files.end(), level.tilesetFiles().begin(), level.tilesetFiles().end());
    for (size_t i = stamps.size(); i < files.size(); ++i) {
        stamps.push_back(MapWatch::stampOf(files[i]));
    }
}

}  // namespace

void PlayState::loadWatched(const std::string& mapPath) {
    // Stamps first: a save landing while we read is seen at the next look.
    std::vector<std::string> files = {mapPath};
    std::vector<MapWatch::Stamp> stamps = {MapWatch::stampOf(mapPath)};
    // Whatever happens, the files named by this save are the ones watched from now on.
    struct Rewatch {
        std::vector<std::string>& files;
        std::vector<MapWatch::Stamp>& stamps;
        ~Rewatch() {
            if (files.size() == 1 && mapWatch.level != nullptr) {
                watchFilesOf(*mapWatch.level, files, stamps);
            }
            mapWatch.watch(files, stamps);
        }
    } rewatch{files, stamps};

    // Read and made ready by the same loader as every level, so a save play would refuse is
    // refused here and the old level plays on.
    std::shared_ptr<const LevelMap> level = LevelMap::load(mapPath, "");
    watchFilesOf(*level, files, stamps);
    level->requirePlayable();
    mapWatch.error.clear();
    // Objects the game leaves out are named once, not on every save that still holds them.
    const std::string unknown = MapRules::unknownClasses(level->map());
    if (unknown != mapWatch.unknownSaid) {
        mapWatch.unknownSaid = unknown;
        if (!unknown.empty()) {
            platform::logWarning(
                mapPath + ": objects of classes the game does not know are left out: " + unknown);
        }
    }
    mapWatch.level = std::move(level);
    mapWatch.sheetFresh = true;
}

void PlayState::installWatchedSheet() {
    for (const LevelMap::Sheet& sheet : mapWatch.level->sheets()) {
        if (!mapWatch.sheetFresh && FlxG::bitmap.checkCache(sheet.path)) {
            continue;
        }
        // The level that drew the old picture is gone by now: nothing still shows it.
        FlxG::bitmap.remove(sheet.path);
        FlxG::bitmap.add(sheet.image, false, sheet.path)->persist = true;
    }
    mapWatch.sheetFresh = false;
}

void PlayState::reloadWhenSaved() {
    if (!watching() || !mapWatch.started() || FlxG::game == nullptr ||
        FlxG::game->switchPending()) {
        return;
    }
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (!mapWatch.due(now, FlxG::game->options().headless) || !mapWatch.saved()) {
        return;
    }
    try {
        loadWatched(mapFile);
    } catch (const std::exception& e) {
        // The old level plays on; the next save that loads replaces it. Meanwhile the line shows
        // in the game too, where the level maker is looking.
        platform::logError(e.what());
        mapWatch.error = platform::printable(e.what());
        return;
    }
    if (contains(tobb) && !tobb->dead) {
        mapWatch.keepPlayerAt = std::make_pair(tobb->x, tobb->y);
    }
    FlxG::switchTo<PlayState>(levelOn);
}

void PlayState::placeAfterReload() {
    if (!mapWatch.keepPlayerAt) {
        return;
    }
    const auto [x, y] = *mapWatch.keepPlayerAt;
    mapWatch.keepPlayerAt.reset();
    if (!contains(tobb)) {
        return;
    }
    // A figure standing on the floor sinks into it by a hair; that much does not wall him in.
    constexpr double HAIR = 1;
    const flixel::FlxRect box(x + HAIR, y + HAIR, tobb->width - 2 * HAIR, tobb->height - 2 * HAIR);
    const flixel::FlxRect& world = FlxG::worldBounds;
    const bool inside = box.x >= world.x && box.y >= world.y &&
                        box.x + box.width <= world.x + world.width &&
                        box.y + box.height <= world.y + world.height;
    if (!inside || PlayRules::solidAt(rulesLevel(), box)) {
        return;  // walled in or off the new map: he starts at the start
    }
    tobb->setPosition(x, y);
    FlxG::camera->snapToTarget();
}

void PlayState::updateAim() {
    Bow* bow = dynamic_cast<Bow*>(tobb->getArm());
    crosshair->visible = bow != nullptr && bow->active;
    double aimX = FlxG::mouse.x;
    double aimY = FlxG::mouse.y;
    if (crosshair->visible) {
        const double a = (bow->angle - 90) * std::numbers::pi / 180;
        crosshair->x =
            bow->x + bow->width * 0.5 + std::cos(a) * CROSSHAIR_DISTANCE - crosshair->width * 0.5;
        crosshair->y =
            bow->y + bow->height * 0.5 + std::sin(a) * CROSSHAIR_DISTANCE - crosshair->height * 0.5;
        FlxG::mouse.aimShownInstead();
        aimX = crosshair->x + crosshair->width * 0.5;
        aimY = crosshair->y + crosshair->height * 0.5;
    }
    powerText->x = aimX + POWER_TEXT_OFFSET;
    powerText->y = aimY;
    if (bow != nullptr) {
        powerText->text = std::to_string(bow->getPower()) + "%";
        // A release too short to fire: the read-out flashes.
        const bool flash = bow->misfire > 0 && (bow->misfire / MISFIRE_FLASH) % 2 == 1;
        powerText->textColor = flash ? MISFIRE_COLOR : 0xFFFFFFFF;
    }
}

void PlayState::hitEnemy(Arrow* arrow, Enemy* enemy) {
    PlayRules::arrowMeetsGuard(*arrow, *enemy, *characters);
}

void PlayState::hitDoorArrow(Arrow* arrow, Door* door) {
    PlayRules::arrowMeetsDoor(*arrow, *door);
}

void PlayState::collideDoor(Character* character, Door* door) {
    PlayRules::walkerPushesDoor(*character, *door);
}

void PlayState::writeTrace(flixel::JsonWriter& out) const {
    out.field("levelOn", levelOn);
    out.key("player").beginObject();
    tobb->writeTrace(out);
    out.endObject();

    const Bow* bow = dynamic_cast<const Bow*>(tobb->getArm());
    out.key("bow");
    if (bow == nullptr) {
        out.null();
    } else {
        out.beginObject();
        bow->writeTrace(out);
        out.endObject();
    }

    out.key("arrows").beginArray();
    if (const auto* arrows = tobb->getArrows()) {
        for (const Arrow* a : arrows->members) {
            if (a != nullptr) {
                out.beginObject();
                a->writeTrace(out);
                out.endObject();
            }
        }
    }
    out.endArray();

    out.key("enemies").beginArray();
    for (const Enemy* e : enemies_) {
        out.beginObject();
        e->writeTrace(out);
        out.field("inCharacters", characters->contains(e));
        out.endObject();
    }
    out.endArray();

    out.key("crown").beginObject();
    gameCrown->writeTrace(out);
    out.field("inState", contains(gameCrown));
    out.endObject();

    writeObject(out, "crank", *gameCrank);
    writeObject(out, "drawbridge", *gameDrawbridge);
    writeEach(out, "doors", *doors);
    writeEach(out, "ladders", *ladders);
    writeObject(out, "spawn", *gameSpawn);
    writeObject(out, "winPointer", *winPointer);

    out.key("crosshair").beginObject();
    out.field("x", crosshair->x).field("y", crosshair->y).field("visible", crosshair->visible);
    out.endObject();

    out.field("powerText", powerText->text);
    const std::string shown = caption();
    out.key("caption");
    if (shown.empty()) {
        out.null();
    } else {
        out.value(shown);
    }
    out.field("clouds", clouds->countLiving());
    out.field("bgColor", bgColor);
    attempt_.writeTrace(out);
}

void PlayState::drawDebug() const {
    using flixel::FlxDebugDraw;
    for (const Ladder* ladder : ladders->members) {
        if (ladder != nullptr) {
            FlxDebugDraw::outline(*ladder, FlxDebugDraw::ZONE_COLOR);
        }
    }
    FlxDebugDraw::outline(*gameSpawn, FlxDebugDraw::SPAWN_COLOR);
}
