#pragma once
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class LevelMap;

namespace flixel {
class TiledMap;
}

// The check run before the first state: registers the asset manifest and makes sure every file
// the game loads is there and usable, so a broken install fails at once with the file named
// instead of in the middle of a level. What it reads on the way is kept for the states: the
// decoded pictures go to the bitmap cache, the level maps are handed to the level loader.
class StartupCheck {
  public:
    // Registers the manifest and checks every loaded file of the catalogue: each image decodes
    // (several at once, on worker threads) and holds at least one frame of the size its users cut
    // from it, each map reads as the level loader reads it, each sound holds MP3 frames. Throws
    // the problem of the first file in the catalogue's order that has one (flixel::AssetError,
    // or flixel::TiledError for a map), whichever thread found it.
    static void run();
    // The same in two halves: start() registers the manifest (throwing at once if it cannot)
    // and sets the threads checking, then returns; settle() waits for them and throws what run()
    // would, or makes the results ready as run() does. In between this thread may make the game
    // ready: the bitmap cache waits for any picture it is asked for that is still being checked,
    // checkedLevel() settles first, and warnings and errors logged meanwhile are held back until
    // the verdict (said after it when every file passed, dropped when one did not, so a broken
    // file is still the one line said). settle() may be called again: it throws the same again.
    // Call both from one thread, the one that runs the game.
    // `musicAhead` is for a game in a window that will play it at once: nothing starts until the
    // window's subsystems are up (platform::Window::whenSubsystemsReady); then one more thread
    // opens the sound device while the window is made (quietly: a game without one says so
    // later, as ever), and only then starts the check's threads; once pictureShown() is called,
    // it decodes the music whole, as the sound system would otherwise do on the game's thread
    // before it first plays it. Until then the game's sound system waits for that file
    // (platform::Audio::musicPending) and starts it when it is ready. The decoder's complaints
    // are caught on standard error while it runs; the game's own lines are held meanwhile.
    // settle() does not wait for the music; with no window made it checks the files itself.
    static void start(const std::vector<std::string>& musicAhead = {});
    static void settle();
    // The game's first picture is shown: the music ahead may be decoded now.
    static void pictureShown();
    // Every thread of the check ends (the music's without decoding, if no picture was shown):
    // before the program's statics go.
    static void finish();
    // Checks one file by its kind (taken from the extension). Throws flixel::AssetError.
    static void checkFile(const std::string& path);
    // Files that are shipped and listed but never loaded.
    static bool isCatalogueOnly(std::string_view path);
    // Checks a file's bytes by the kind its path names: images must decode, sounds must hold
    // MP3 audio frames, maps must be XML with a <map> root. Throws flixel::AssetError.
    static void checkData(const std::string& path, std::string_view data);

    // The frame an image's users cut from it: a shipped image must hold at least one.
    struct FrameUse {
        std::string_view image;
        int width;
        int height;
    };
    static std::span<const FrameUse> frameUses();

    // The shipped level whose map the last run() read from `path`, made ready by the level loader
    // from what the check read (the map and its tile sheet); null for any other path. The level
    // loader checks that the files are still as they were before it plays it. A check still
    // under way is settled first (which throws its problem, if any).
    static std::shared_ptr<const LevelMap> checkedLevel(const std::string& path);

  private:
    // The bitmap cache wants the picture at `path`: it is checked at once if no thread has begun
    // it, waited for otherwise, and handed to the cache's store. A picture that failed settles
    // the check (and so throws the first problem in the catalogue's order).
    static void awaitImage(const std::string& path);
};
