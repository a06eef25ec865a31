#pragma once
#include <cstdio>
#include <string>
#include <utility>

namespace flixel {

// A text file written a line at a time, which remembers whether any write failed so the owner can
// report it once, on close. `what` names the file in messages ("trace", "recording").
class FlxLineFile {
  public:
    explicit FlxLineFile(std::string what) : what_(std::move(what)) {}
    ~FlxLineFile();
    FlxLineFile(const FlxLineFile&) = delete;
    FlxLineFile& operator=(const FlxLineFile&) = delete;

    // Creates (or truncates) the file, closing any open one first. Returns false and sets *error
    // ("<path>: cannot write the <what> (<reason>)").
    bool open(const std::string& path, std::string* error);
    bool isOpen() const { return file_ != nullptr; }
    // Appends text as it is (the caller supplies the newline); does nothing when not open.
    void write(const std::string& text);
    void flush();
    // Flushes and closes; returns false and sets *error ("<path>: could not write the whole
    // <what>") if anything failed to be written since open.
    bool close(std::string* error = nullptr);

  private:
    std::string what_;
    std::FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
};

}  // namespace flixel
