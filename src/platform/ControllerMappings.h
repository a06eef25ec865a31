#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Controller mapping files (gamecontrollerdb.txt): one SDL mapping a line.
namespace platform {

// The largest mapping file read: SDL's whole community list is well under 1 MB.
inline constexpr uint64_t MAX_MAPPING_FILE_BYTES = 4u << 20;

// Adds the mappings in `text` to SDL's (its game controller subsystem must be started). Returns
// false and sets *error to SDL's reason when SDL can use none of it.
bool addControllerMappings(std::string_view text, std::string* error);

// Reads `path` and adds its mappings. A file that is not there is fine (most players have none);
// one that is no regular file, too large or that SDL cannot read is named in one warning, and the
// pads SDL knows stay usable. The file is read here, never opened by SDL, so a FIFO in its place
// cannot block start-up.
void addControllerMappingFile(const std::string& path);

}  // namespace platform
