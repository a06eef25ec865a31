#include "game/screens/PlayReload.h"

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "game/entities/Player.h"
#include "game/level/LevelMap.h"
#include "game/level/MapRules.h"
#include "game/level/MapWatch.h"
#include "game/run/GameOptions.h"
#include "game/screens/PlayState.h"
#include "platform/Log.h"

using flixel::FlxG;

bool PlayReload::watching() {
    return GameOptions::current.watch && !PlayState::mapFile.empty();
}

const std::string& PlayReload::error() {
    return mapWatch.error;
}

std::shared_ptr<const LevelMap> PlayReload::watchedLevel(const std::string& mapPath) {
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

void PlayReload::loadWatched(const std::string& mapPath) {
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

void PlayReload::installWatchedSheet() {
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

void PlayReload::reloadWhenSaved(const velmoor::Player& player, bool inState) {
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
        loadWatched(PlayState::mapFile);
    } catch (const std::exception& e) {
        // The old level plays on; the next save that loads replaces it. Meanwhile the line shows
        // in the game too, where the level maker is looking.
        platform::logError(e.what());
        mapWatch.error = platform::printable(e.what());
        return;
    }
    if (inState && !player.dead) {
        mapWatch.keepPlayerAt = std::make_pair(player.x, player.y);
    }
    FlxG::switchTo<PlayState>(PlayState::levelOn);
}

void PlayReload::placeAfterReload(const PlayRules::Level& level, bool inState) {
    if (!mapWatch.keepPlayerAt) {
        return;
    }
    const auto [x, y] = *mapWatch.keepPlayerAt;
    mapWatch.keepPlayerAt.reset();
    if (!inState) {
        return;
    }
    velmoor::Player& player = *level.player;
    // A figure standing on the floor sinks into it by a hair; that much does not wall him in.
    constexpr double HAIR = 1;
    const flixel::FlxRect box(x + HAIR, y + HAIR, player.width - 2 * HAIR,
                              player.height - 2 * HAIR);
    const flixel::FlxRect& world = FlxG::worldBounds;
    const bool inside = box.x >= world.x && box.y >= world.y &&
                        box.x + box.width <= world.x + world.width &&
                        box.y + box.height <= world.y + world.height;
    if (!inside || PlayRules::solidAt(level, box)) {
        return;  // walled in or off the new map: he starts at the start
    }
    player.setPosition(x, y);
    FlxG::camera->snapToTarget();
}
