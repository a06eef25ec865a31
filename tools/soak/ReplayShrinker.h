#pragma once
#include <string>

// Cuts a referee's replay script down to the shortest prefix of its events that still makes
// the game fail the same rule, by replaying candidates in the real game executable (one process
// per try, so every try starts from a clean program). The replay's events are kept in order; the
// search halves the number kept while the cut run still fails, and every kept answer has been
// seen to fail.
class ReplayShrinker {
  public:
    // game: the korvessa executable; seed: the run's seed; rule: the fault's rule; lastUpdate: the
    // update the fault came in (replays run a little past it).
    // map: the --map the run played ("" = none).
    ReplayShrinker(std::string game, unsigned long long seed, std::string rule,
                   long long lastUpdate, std::string map = "");

    // Rewrites `path` with the shortest failing prefix found. Returns false and sets *error when
    // the script cannot be read or written, or the whole script does not fail when replayed.
    // *kept and *total receive the event counts.
    bool shrink(const std::string& path, long* kept, long* total, std::string* error) const;

    // Replays at most this many candidates.
    static constexpr int MAX_TRIES = 16;

  private:
    // Whether replaying `script` ends in a referee fault of the same rule.
    bool fails(const std::string& script) const;

    std::string game_;
    unsigned long long seed_;
    std::string rule_;
    long long lastUpdate_;
    std::string map_;
};
