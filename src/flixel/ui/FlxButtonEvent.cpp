/*
 * Reads the sound fields only after the callback returns, so changes it makes to them apply to
 * this firing.
 */
#include "flixel/ui/FlxButtonEvent.h"

#include "flixel/FlxG.h"
#include "flixel/sound/FlxSound.h"

namespace flixel {

void FlxButtonEvent::fire() {
    if (callback) {
        callback();
    }
    if (sound != nullptr) {
        sound->play(true);
    } else if (!soundPath.empty()) {
        FlxG::sound.play(soundPath);
    }
}

}  // namespace flixel
