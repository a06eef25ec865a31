#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace flixel {

// The player's choices that last from one windowed run to the next: the master volume and mute,
// fullscreen, and whole-number scaling only. Kept as a small text file of `key = value` lines in
// the player's settings folder; headless runs never read or write it.
struct FlxSettings {
    double volume = 1.0;  // the master volume, 0..1 in steps of 0.1
    bool muted = false;
    bool fullscreen = false;
    bool integerScale = false;
    // The program's own settings (`key = value` lines the framework does not read itself), in
    // the order they were read or first set; the program checks their values.
    std::vector<std::pair<std::string, std::string>> extra;

    bool operator==(const FlxSettings&) const = default;

    // $XDG_CONFIG_HOME/<appName>/settings.txt, or ~/.config/<appName>/settings.txt when that is
    // unset (or not an absolute path); "" when neither folder is known.
    static std::string defaultPath(const std::string& appName);
    // Reads the file at `path`. None there yet: the defaults, quietly. One that cannot be read
    // or makes no sense: the defaults and one warning naming the file and the problem.
    static FlxSettings load(const std::string& path);
    // Writes the file safely (platform::updateFile: a temporary file renamed over it, a link
    // kept a link, the folder made when needed). Only the keys that differ from `since` (what
    // this run read or last saved) are written, over what the file holds at the time of the
    // save, so another game's changes meanwhile stay; a file that is missing or makes no sense
    // is written whole. Returns false and sets *error to one line on failure.
    bool save(const std::string& path, const FlxSettings& since, std::string* error) const;
    // Every key written, over whatever else the file holds.
    bool save(const std::string& path, std::string* error) const;

    // The file's lines as `key` and `value`, in the file's order.
    std::vector<std::pair<std::string, std::string>> entries() const;
    // The file's text, and back. parse() gives nothing and one line in *error for a line it
    // cannot read or a value out of range; keys it does not know are kept in `extra`.
    std::string text() const;
    static std::optional<FlxSettings> parse(const std::string& text, std::string* error);

    // One of `extra`: its value, or nothing when it is not there.
    std::optional<std::string> get(const std::string& key) const;
    // Sets one of `extra`, adding it at the end when it is new.
    void set(const std::string& key, const std::string& value);
    // `text` with each of `changes` put in: every line of that key gets the new value, and a key
    // it lacks is added at the end. Comments, other keys and the order are kept.
    static std::string merged(const std::string& text,
                              const std::vector<std::pair<std::string, std::string>>& changes);

  private:
    bool write(const std::string& path,
               const std::vector<std::pair<std::string, std::string>>& changes,
               std::string* error) const;
};

}  // namespace flixel
