/*
 * Asks SDL for the executable's folder, frees SDL's string and strips trailing slashes, keeping a
 * lone "/".
 */
#include "platform/Paths.h"

#include <SDL.h>

namespace platform {

std::string executableDir() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) {
        return ".";
    }
    std::string dir(base);
    SDL_free(base);
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    return dir.empty() ? "." : dir;
}

}  // namespace platform
