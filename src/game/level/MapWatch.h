#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LevelMap;

// Watches a player's map and its tile sheet while they are played (`--map FILE --watch`), so that
// a save in the editor reloads the level. Editors save by writing the file in place or by
// writing a new file and renaming it over the old one; both change the file's size, time stamp
// or inode, which is all this looks at.
//
// It also keeps the last map text and tile sheet that loaded, so that a restart after dying
// replays the level as it was last seen working, even while the file on disk is a broken save.
// One lives in the game run: it outlasts the play states that reload one another.
class MapWatch {
  public:
    // What the file system says of one file: the same stamp twice means the file was not saved
    // in between.
    struct Stamp {
        bool exists = false;
        uintmax_t size = 0;
        long long modifiedNs = 0;
        unsigned long long inode = 0;
        unsigned long long device = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const std::string& path);

    // How often the files are looked at: in a window every POLL_SECONDS of real time; headless
    // (tests, scripted runs) every POLL_UPDATES updates, so that a run is the same each time.
    static constexpr double POLL_SECONDS = 0.25;
    static constexpr int POLL_UPDATES = 15;

    // Whether the level has been loaded through the watch yet.
    bool started() const { return level != nullptr; }

    // Takes the stamps of these files as the ones last acted on.
    void watch(std::vector<std::string> files, std::vector<Stamp> stamps);
    const std::vector<std::string>& files() const { return files_; }

    // Called once per update with the time now (seconds) and whether the run is headless; true
    // when the files should be looked at now.
    bool due(double nowSeconds, bool headless);
    // Looks at the files. True when they differ from the stamps last acted on and have stayed
    // the same since the previous look (a save still being written waits a turn). The stamps
    // seen become the ones acted on, so a broken save is reported once, not on every look.
    bool saved();

    // The last map that loaded, with its tile sheet. `sheetFresh` is true until the level that
    // uses a newly loaded picture has taken it.
    std::shared_ptr<const LevelMap> level;
    bool sheetFresh = false;

    // The one line of the last save, when it did not load ("" once a save loads): shown in the
    // game until then.
    std::string error;
    // The unknown object classes last named (MapRules::unknownClasses), so each list is said once.
    std::string unknownSaid;

    // Where the archer stood when a save asked for the reload; the reloaded level puts him back
    // there if that place is still free.
    std::optional<std::pair<double, double>> keepPlayerAt;

  private:
    std::vector<Stamp> current() const;

    std::vector<std::string> files_;
    std::vector<Stamp> actedOn_;
    std::optional<std::vector<Stamp>> seen_;  // the previous look, when it differed
    long long updates_ = 0;
    std::optional<double> lastLook_;
};
