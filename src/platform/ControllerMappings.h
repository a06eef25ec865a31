#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Controller mapping files (gamecontrollerdb.txt): one SDL mapping a line.
namespace platform {

// The largest mapping file read: SDL's whole community list is well under 1 MB.
inline constexpr uint64_t MAX_MAPPING_FILE_BYTES = 4u << 20;

// What a mapping file gave: its lines other than blank ones and comments, those SDL took (a new
// pad, or one mapped anew), those meant for another platform, and why the first refused line was.
struct MappingResult {
    int lines = 0;
    int taken = 0;
    int otherPlatforms = 0;
    std::string problem;  // "line 3: the GUID is not 32 hexadecimal digits"

    // Mappings were there, and none of them is of any use, here or elsewhere.
    bool yieldsNothing() const { return lines > 0 && taken == 0 && otherPlatforms == 0; }
};

// Adds the mappings in `text` to SDL's (its game controller subsystem must be started), a line
// at a time as SDL reads such a file: `#` starts a comment, a line whose `platform:` names
// another platform is left out. A line whose GUID is not 32 hex digits (or "xinput") is refused
// here, since SDL would keep it for a pad that cannot exist.
MappingResult addControllerMappings(std::string_view text);

// Reads `path` and adds its mappings. A file that is not there is fine (most players have none);
// one that is no regular file, too large, or whose lines give SDL no mapping at all (random
// bytes, a cut file, bad GUIDs) is named in one warning, and the pads SDL knows stay usable. The
// file is read here, never opened by SDL, so a FIFO in its place cannot block start-up.
void addControllerMappingFile(const std::string& path);

}  // namespace platform
