/*
 * Finds how few of a recorded run's events still bring the fault back, by a binary search over
 * prefix lengths. Each length tried is written as a candidate script beside the original, replayed
 * in a child process, and judged by that child's exit code and standard error. The original is
 * overwritten only once the search is over, so a replay that does not fail leaves it as it was.
 */
#include "ReplayShrinker.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// Runs argv with standard error sent to `errPath`; returns the exit code, or -1.
int runCapturing(const std::vector<std::string>& args, const std::string& errPath) {
    // execv needs a null-terminated array of non-const pointers. These point into args, so args
    // must stay unchanged until the call is made.
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_WRONLY);
        if (err >= 0) {
            dup2(err, 2);
        }
        if (null >= 0) {
            dup2(null, 1);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit keeps the child from flushing stdio buffers copied
        // from the parent, and 127 cannot pass for a fault, which fails() knows by code 3.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

bool writeLines(const std::string& path, const std::vector<std::string>& header,
                const std::vector<std::string>& events, size_t count) {
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& line : header) {
        out << line << "\n";
    }
    for (size_t i = 0; i < count && i < events.size(); ++i) {
        out << events[i] << "\n";
    }
    // Without the flush, a late write error such as a full disk would not yet show in the stream's
    // state.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

ReplayShrinker::ReplayShrinker(std::string game, unsigned long long seed, std::string rule,
                               long long lastUpdate, std::string map)
    : game_(std::move(game)),
      seed_(seed),
      rule_(std::move(rule)),
      lastUpdate_(lastUpdate),
      map_(std::move(map)) {}

bool ReplayShrinker::fails(const std::string& script) const {
    const std::string err = script + ".err";
    const std::string referee = script + ".referee";
    std::vector<std::string> args = {game_,       "--headless",
                                     "--seed",    std::to_string(seed_),
                                     "--input",   script,
                                     "--referee", referee,
                                     "--frames",  std::to_string(lastUpdate_ + 600)};
    if (!map_.empty()) {
        args.insert(args.end(), {"--map", map_});
    }
    const int code = runCapturing(args, err);
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(err.c_str());
    std::remove(referee.c_str());
    // The exit code alone could mean another rule's fault. The colons around the name keep a rule
    // "fall" from matching a line about "falling".
    return code == 3 && text.str().find(": " + rule_ + ": ") != std::string::npos;
}

bool ReplayShrinker::shrink(const std::string& path, long* kept, long* total,
                            std::string* error) const {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot read the replay script";
        return false;
    }
    std::vector<std::string> header;
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);) {
        (line.rfind('#', 0) == 0 ? header : events).push_back(line);
    }
    in.close();
    *total = static_cast<long>(events.size());
    const std::string candidate = path + ".try";
    size_t lo = 0;
    size_t hi = events.size();
    // The whole script must fail first, or there is nothing to cut.
    if (!writeLines(candidate, header, events, hi) || !fails(candidate)) {
        std::remove(candidate.c_str());
        *error = path + ": the replay does not fail again in " + game_;
        return false;
    }
    // hi is a length that has been seen to fail, so stopping early still leaves a valid answer.
    // With 1000 events mid is 500: a failure makes hi 500, a pass makes lo 501. The whole-script
    // replay was the first try, so at most 15 follow.
    for (int tries = 1; lo < hi && tries < MAX_TRIES; ++tries) {
        const size_t mid = lo + (hi - lo) / 2;
        if (!writeLines(candidate, header, events, mid)) {
            break;
        }
        if (fails(candidate)) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    std::remove(candidate.c_str());
    *kept = static_cast<long>(hi);
    header.push_back("# cut to the first " + std::to_string(hi) + " of " +
                     std::to_string(events.size()) +
                     " events, the shortest prefix found that "
                     "still fails");
    if (!writeLines(path, header, events, hi)) {
        *error = path + ": cannot write the replay script";
        return false;
    }
    return true;
}
