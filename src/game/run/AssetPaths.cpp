#include "game/run/AssetPaths.h"

// Everything lives in the header as constants; this unit only anchors the class in the build.
