#include "game/screens/PlayState.h"

#include <algorithm>
#include <memory>
#include <string>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/text/FlxBitmapText.h"
#include "flixel/tile/FlxTilemap.h"
#include "flixel/tiled/TiledMap.h"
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
#include "game/rules/PlayRules.h"
#include "game/run/Controls.h"
#include "game/run/StartupCheck.h"
#include "game/run/Tools.h"
#include "game/screens/AimDisplay.h"
#include "game/screens/MenuState.h"
#include "game/screens/PixelText.h"
#include "game/screens/PlayCaption.h"
#include "game/screens/PlayDebugDraw.h"
#include "game/screens/PlayReload.h"
#include "game/screens/PlayTrace.h"
#include "game/screens/TouchControls.h"
#include "game/screens/WatchBand.h"

using flixel::FlxG;
using flixel::FlxObject;
using flixel::FlxTilemap;
using namespace velmoor;

namespace {

constexpr double MUSIC_VOLUME = 0.1;
constexpr int CLOUDS_MADE_AHEAD = 16;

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
    PlayReload::placeAfterReload(rulesLevel(), contains(tobb));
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
    if (PlayReload::watching() && mapPath == mapFile) {
        ready = PlayReload::watchedLevel(mapPath);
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
    AimDisplay::update(*tobb, *crosshair, *powerText);
    updateFeedback();
    attempt_.after();
    PlayReload::reloadWhenSaved(*tobb, contains(tobb));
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
    return PlayCaption::textFor(*tobb, contains(tobb));
}

void PlayState::draw() {
    FlxState::draw();
    caption_.draw(caption());
    attempt_.draw();
    if (PlayReload::watching()) {
        watchBand_.draw(PlayReload::error());
    }
}

void PlayState::writeTrace(flixel::JsonWriter& out) const {
    PlayTrace::write(out, *this);
}

void PlayState::drawDebug() const {
    PlayDebugDraw::draw(*this);
}
