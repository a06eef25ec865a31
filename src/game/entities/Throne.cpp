/*
 * Shows one still picture at the position the caller gives.
 */
#include "game/entities/Throne.h"

namespace velmoor {

Throne::Throne(double X, double Y) : FlxSprite(X, Y, "assets/images/throne.png") {}

}  // namespace velmoor
