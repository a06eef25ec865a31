// Feeds arbitrary bytes to SDL as a controller mapping file, the way the game hands it a
// gamecontrollerdb.txt it has read: SDL must take what it can and refuse the rest.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ControllerMappings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No device is needed to keep mappings; nothing may open a window or a sound device.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) {
        __builtin_trap();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const platform::MappingResult r = platform::addControllerMappings(
        std::string_view(reinterpret_cast<const char*>(data), size));
    // Every line counted is taken, meant elsewhere or refused with a reason.
    if (r.taken < 0 || r.otherPlatforms < 0 || r.taken + r.otherPlatforms > r.lines ||
        (r.taken + r.otherPlatforms < r.lines && r.problem.empty())) {
        __builtin_trap();
    }
    // SDL keeps every mapping it is given (and looks each new one up among them): starting it
    // anew now and then lets them go, so a long run neither grows nor slows without end.
    static int runs = 0;
    if (++runs % 1000 == 0) {
        SDL_Quit();
        if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
