#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A file written in whole pieces, every write checked. Each piece (a line of a trace, a whole
// PNG) goes out in one write() call, so a run killed at any moment leaves only whole pieces;
// a piece that the disk could only take in part is cut off again, and the first failure is kept
// for the owner to report. Reasons carry no path.
class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates (or truncates) the file, closing any open one first. Returns false and sets *error
    // to the system's reason ("Permission denied").
    bool open(const std::string& path, std::string* error);
    bool isOpen() const { return fd_ >= 0; }
    // Appends one piece. Returns false (and writes nothing more until closed) once a write
    // failed.
    bool write(std::string_view piece);
    // Whether a write has failed since open, and why.
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // Closes; returns false and sets *error to the first failure (of a write or of the close).
    bool close(std::string* error = nullptr);

  private:
    int fd_ = -1;
    uint64_t written_ = 0;
    std::string failure_;
};

// Writes `data` as the whole content of `path`, every step checked. Returns false and sets
// *error to the system's reason.
bool writeWholeFile(const std::string& path, std::string_view data, std::string* error);

// A file the player keeps (settings, records) replaced whole and safely: the new content goes to a
// temporary file `<name>.XXXXXX` beside it, is flushed to disk and renamed over the old one, so a
// reader, or a game killed at any moment, only ever sees the old file or the whole new one.
// - `path` a symbolic link: the file it leads to is replaced and the link stays (at most 32
//   links deep; a target that exists but is not a regular file is refused).
// - The folder of `path` is made when missing; an existing file keeps its permission bits.
// - Saves of two games at once take turns (a lock on the folder), and each save first removes
//   the temporary files that a killed save left there: only `<name>.` and six letters or
//   digits, a regular file of this user, a minute old or more, that no live save holds.
// Returns false and sets *error to the system's reason, without the path.
bool replaceFile(const std::string& path, std::string_view contents, std::string* error);

// The same, made from what the file holds at the time of the save, while no other game's save of
// it can come between: `merge` gets its content (nothing when there is no file, or it cannot be
// read as a regular file of at most `maxBytes`) and returns the new one.
bool updateFile(const std::string& path, uint64_t maxBytes,
                const std::function<std::string(const std::optional<std::string>& current)>& merge,
                std::string* error);

// A write past the file-size limit (ulimit -f) then fails with EFBIG and is reported like a full
// disk, instead of the process being killed by SIGXFSZ in the middle of a line. Called first
// thing in main().
void reportFileSizeLimitAsError();

}  // namespace platform
