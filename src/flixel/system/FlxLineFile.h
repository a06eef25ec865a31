#pragma once
#include <string>
#include <string_view>
#include <utility>

#include "platform/FileWrite.h"

namespace flixel {

// A text file written a line at a time, each line in one write, so that a run killed at any
// moment leaves only whole lines. It remembers whether a write failed so the owner can report
// it once, on close. `what` names the file in messages ("trace", "recording").
class FlxLineFile {
  public:
    explicit FlxLineFile(std::string what) : what_(std::move(what)) {}
    ~FlxLineFile();
    FlxLineFile(const FlxLineFile&) = delete;
    FlxLineFile& operator=(const FlxLineFile&) = delete;

    // Creates (or truncates) the file, closing any open one first. Returns false and sets *error
    // ("<path>: cannot write the <what> (<reason>)").
    bool open(const std::string& path, std::string* error);
    bool isOpen() const { return file_.isOpen(); }
    // Appends whole lines (the caller supplies the newlines); does nothing when not open, nor
    // after a write has failed.
    void write(std::string_view lines);
    // Whether a write has failed since open.
    bool failed() const { return file_.failed(); }
    // Closes; returns false and sets *error ("<path>: could not write the whole <what>
    // (<reason>)") if anything failed to be written since open.
    bool close(std::string* error = nullptr);

  private:
    std::string what_;
    platform::OutputFile file_;
    std::string path_;
};

}  // namespace flixel
