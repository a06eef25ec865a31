#include "flixel/tiled/TiledImageLayer.h"
