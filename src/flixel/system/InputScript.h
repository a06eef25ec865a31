#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flixel/system/FlxInputEvent.h"

namespace flixel {

// A list of input events to replay, each tied to the update it comes before. The text form has
// one event per line ("12 key down SPACE"), '#' starts a comment, frame numbers are 1-based and
// never go down. Recordings (InputRecorder) use the same form.
class InputScript {
  public:
    struct Entry {
        long long frame = 0;
        FlxInputEvent event;
    };

    // Parses a whole script. On the first bad line returns nothing and sets *error to
    // "<name>:<line>: <what is wrong>". A UTF-8 byte-order mark before the first line is
    // skipped; words echoed in messages have their control bytes escaped.
    static std::optional<InputScript> parse(std::string_view text, const std::string& name,
                                            std::string* error);
    // Reads and parses a file: a regular file or a stream such as a pipe (`<(...)`), of at most
    // MAX_FILE_BYTES. A file that cannot be read, is too large or holds a NUL byte (not text)
    // gives "<path>: <reason>".
    static std::optional<InputScript> load(const std::string& path, std::string* error);
    // One event as a script line without the newline, e.g. "12 pad axis RIGHT_X 0.5" (pads other
    // than the first end in "pad=N").
    static std::string formatLine(long long frame, const FlxInputEvent& event);

    // The largest script read: hours of recorded play, parsed in well under 200 MB.
    static constexpr uint64_t MAX_FILE_BYTES = 16u << 20;
    static constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

    // The highest pad number a script may name with "pad=N".
    static constexpr int MAX_PAD = 15;

    const std::vector<Entry>& entries() const { return entries_; }
    // Appends the events of update `frame`, in file order.
    void eventsFor(long long frame, std::vector<FlxInputEvent>& out) const;
    // The frame of the last event (0 for an empty script).
    long long lastFrame() const { return entries_.empty() ? 0 : entries_.back().frame; }

  private:
    std::vector<Entry> entries_;
};

}  // namespace flixel
