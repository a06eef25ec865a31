#include "flixel/tiled/TiledObject.h"
