#pragma once
#include <functional>
#include <string>
#include <vector>

#include "flixel/system/FlxLineFile.h"

namespace flixel {

class JsonWriter;

// The JSON Lines trace: one object per update, written after it, holding what tests and tools
// look at (state, mouse, sounds, music, camera, world bounds, then the game's and the current
// state's own keys). The same input and seed give byte-identical files.
class FlxTrace {
  public:
    using Writer = std::function<void(JsonWriter&)>;

    FlxTrace() = default;
    ~FlxTrace();
    FlxTrace(const FlxTrace&) = delete;
    FlxTrace& operator=(const FlxTrace&) = delete;

    // Adds keys to every line, right after "mouse" (the framework knows nothing of the game, so
    // the game registers its own keys here). Writers run in the order they were added.
    static void addWriter(Writer writer);

    // The line for the update just run, without the newline.
    static std::string frameLine(long long frame);

    // Creates (or truncates) the file. Returns false and sets *error ("<path>: <reason>").
    bool open(const std::string& path, std::string* error);
    bool isOpen() const { return file_.isOpen(); }
    // Whether a write has failed since open (the run can stop at once).
    bool failed() const { return file_.failed(); }
    // Appends frameLine(frame).
    void writeFrame(long long frame);
    // Flushes and closes; returns false and sets *error if anything failed to be written.
    bool close(std::string* error = nullptr);

  private:
    static std::vector<Writer>& writers();
    FlxLineFile file_{"trace"};
};

}  // namespace flixel
