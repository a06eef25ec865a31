#include "flixel/FlxG.h"

#include "flixel/FlxGame.h"
#include "platform/Log.h"

namespace flixel {

void FlxG::switchState(FlxStateFactory factory) {
    if (game == nullptr) {
        platform::logWarning("switchState ignored: no game is running");
        return;
    }
    game->requestSwitch(std::move(factory));
}

}  // namespace flixel
