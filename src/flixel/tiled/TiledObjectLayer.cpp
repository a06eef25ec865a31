#include "flixel/tiled/TiledObjectLayer.h"
