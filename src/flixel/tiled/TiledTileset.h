#pragma once
#include <string>

#include "flixel/tiled/TiledPropertySet.h"

namespace flixel {

// A tileset as the map names it. An external one (source = a .tsx file) is recorded even when
// the file is absent; when it exists its name, sizes and image are read from it.
class TiledTileset {
  public:
    int firstGID = 1;
    std::string name;
    std::string source;  // the .tsx file as written in the map, "" for an embedded tileset
    bool loaded = true;  // false: external and its file was not found
    // For an external tileset: the file looked for ("" when the map was read from memory), and
    // when it was left unread what it is ("not found", "is a directory", "is not a regular file").
    std::string sourceLookedFor;
    std::string unreadWhy;
    std::string
        imagePath;  // as written ("" when none); an external tileset's is relative to its .tsx
    // The image relative to the map's folder: imagePath, or for an external tileset the .tsx's
    // folder joined with it.
    std::string imagePathFromMap;
    int imageWidth = 0;
    int imageHeight = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int tileCount = 0;
    int columns = 0;
    int spacing = 0;
    int margin = 0;
    // <tileoffset>: where every tile of the set is drawn from its cell, in pixels.
    int tileOffsetX = 0;
    int tileOffsetY = 0;
    // Tiles that each name their own image (a collection of images) instead of one sheet.
    bool imageCollection = false;
    // Tiles with an <animation>; the game shows their first frame only.
    bool animated = false;
    TiledPropertySet properties;

    bool isExternal() const { return !source.empty(); }
    // Whether a (flip-free) global tile ID falls in this tileset; needs tileCount.
    bool hasGid(int gid) const { return gid >= firstGID && gid - firstGID < tileCount; }
};

}  // namespace flixel
