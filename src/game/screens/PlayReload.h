#pragma once
#include <memory>
#include <string>

#include "game/rules/PlayRules.h"

class MapWatch;
class LevelMap;

namespace velmoor {
class Player;
}  // namespace velmoor

// Live reload of a player's map (--map FILE --watch): the play state builds from the last save
// that loaded, and a new save that loads restarts the level in place, the archer where he stood.
class PlayReload {
  public:
    static bool watching();
    // The map to build the level from while watching: the last version of it that loaded (a
    // restart after dying then never meets a broken save).
    static std::shared_ptr<const LevelMap> watchedLevel(const std::string& mapPath);
    // Once per update: a finished save that loads reloads the level in place. `inState` says
    // whether the archer is in the level (a map may lack him).
    static void reloadWhenSaved(const velmoor::Player& player, bool inState);
    // After a reload the archer goes back where he stood, if that place is still free.
    static void placeAfterReload(const PlayRules::Level& level, bool inState);
    // Why the last save did not load ("" = it did).
    static const std::string& error();

  private:
    static MapWatch& mapWatch;
    // Reads a player's map and its tile sheet and keeps them as the last good ones; throws
    // flixel::AssetError (or TiledError) naming the file when either cannot be used.
    static void loadWatched(const std::string& mapPath);
    // Hands the watched tile sheet to the bitmap cache, to outlast restarts.
    static void installWatchedSheet();
};
