#include "flixel/tiled/TiledTileset.h"
