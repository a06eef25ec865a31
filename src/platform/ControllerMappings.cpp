/*
 * Feeds SDL extra controller mappings from memory, with the file variant reading the whole text
 * first and turning any failure into a logged warning.
 */
#include "platform/ControllerMappings.h"

#include <SDL.h>

#include <optional>

#include "platform/FileRead.h"
#include "platform/Log.h"

namespace platform {

bool addControllerMappings(std::string_view text, std::string* error) {
    // SDL refuses a zero-sized memory stream, so an empty file would otherwise count as a failure.
    if (text.empty()) {
        return true;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    // The 1 makes SDL close the stream, even on failure.
    if (rw == nullptr || SDL_GameControllerAddMappingsFromRW(rw, 1) < 0) {
        if (error) {
            *error = SDL_GetError();
        }
        return false;
    }
    return true;
}

void addControllerMappingFile(const std::string& path) {
    if (path.empty()) {
        return;
    }
    std::string why;
    const std::optional<std::string> text =
        readRegularFile(path, MAX_MAPPING_FILE_BYTES, "a controller mapping file", &why);
    if (!text) {
        // Matches the reader's exact wording; rewording it there would make a missing file warn.
        if (why != "file not found") {
            logWarning(path + ": " + why);
        }
        return;
    }
    if (!addControllerMappings(*text, &why)) {
        logWarning(path + ": " + why);
    }
}

}  // namespace platform
