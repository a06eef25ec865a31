#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/level/Levels.h"

// Where the archer stood after one update of a run, enough to draw him there again.
struct GhostFrame {
    double x = 0;
    double y = 0;
    bool facingLeft = false;
    int frame = 0;  // the frame of his sheet shown

    bool operator==(const GhostFrame&) const = default;
};

// The best of each shipped level: the fastest win (in updates), the fewest deaths before a win
// and the whole path of the fastest win, for its ghost. Kept in a small text file.
struct LevelRecord {
    std::optional<long long> best;    // updates of the fastest winning attempt
    std::optional<int> fewestDeaths;  // deaths before a win, the fewest
    std::vector<GhostFrame> ghost;    // the fastest win, one frame per update

    bool operator==(const LevelRecord&) const = default;
};

class Records {
  public:
    static constexpr int LEVELS = Levels::count();
    // A records file is a few lines and three paths of at most this many updates each (an hour
    // of play); longer wins are timed but keep no ghost.
    static constexpr size_t MAX_GHOST_FRAMES = 60 * 60 * 60;

    std::array<LevelRecord, LEVELS> levels;

    bool operator==(const Records&) const = default;

    // $XDG_DATA_HOME/<appName>/records.txt, or ~/.local/share/<appName>/records.txt when that
    // is unset (or not an absolute path); "" when neither folder is known.
    static std::string defaultPath(const std::string& appName);
    // Reads the file at `path`. None there yet: empty records, quietly. One that cannot be read
    // or makes no sense: empty records and one warning naming the file and the problem.
    static Records load(const std::string& path);
    // Writes the file atomically (a temporary file in the same folder, then renamed over it),
    // making the folder when needed. Returns false and sets *error to one line on failure.
    bool save(const std::string& path, std::string* error) const;

    // The file's text, and back; parse() gives nothing and one line in *error for a line it
    // cannot read.
    std::string text() const;
    static std::optional<Records> parse(const std::string& text, std::string* error);

    // The record of level 1..3; null for any other number.
    LevelRecord* level(int number);
    const LevelRecord* level(int number) const;

    // A win of `updates` after `deaths` deaths, its path beside it: kept where it beats the
    // record. Returns whether anything changed.
    bool offerWin(int number, long long updates, int deaths, std::vector<GhostFrame> path);

    // The records of this run and the file they live in ("" = none kept: a headless run without
    // --records). Both live in the game run.
    static Records& current;
    static std::string& file;
    // Deaths since the level was entered from the menus (the fewest before a win are kept).
    static int& deathsThisVisit;
    // Loads current from `path` (nothing when "") and makes it the file of this run.
    static void open(const std::string& path);
    // Saves current to the run's file, if any; a failure is one warning.
    static void keep();
};
