#pragma once
#include <array>
#include <string>

#include "flixel/system/FlxInputEvent.h"
#include "flixel/system/FlxLineFile.h"

namespace flixel {

// Writes the input of a live session as an input script (see InputScript), so that a played run
// can be replayed exactly. Every pad is written as the one pad of the script; stick and trigger
// values are kept to three decimals and repeats of the same value are left out.
class InputRecorder {
  public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Creates (or truncates) the file. Returns false and sets *error ("<path>: <reason>").
    bool open(const std::string& path, std::string* error);
    bool isOpen() const { return file_.isOpen(); }
    // Whether a write has failed since open (the run can stop at once).
    bool failed() const { return file_.failed(); }
    // Appends one applied event of update `frame` (1-based).
    void record(long long frame, const FlxInputEvent& event);
    // Flushes and closes; returns false and sets *error if anything failed to be written.
    bool close(std::string* error = nullptr);
    // Lines written so far (comments excluded).
    long long linesWritten() const { return lines_; }

  private:
    void resetAxes();
    FlxLineFile file_{"recording"};
    long long lines_ = 0;
    std::array<double, 6> lastAxis_{};
    std::array<bool, 6> haveAxis_{};
};

}  // namespace flixel
