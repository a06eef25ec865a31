/*
 * Loads maps and answers lookups on them. Both the path constructor and fromString hand XML text
 * to a TiledReader, which returns the filled map; probe only parses the XML and builds no map. The
 * lookups scan the layer and tileset lists from the front.
 */
#include "flixel/tiled/TiledMap.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "flixel/system/FlxAssets.h"
#include "flixel/tiled/TiledReader.h"

namespace flixel {

TiledMap::TiledMap(const std::string& mapPath) {
    const std::string fsPath = FlxAssets::resolve(mapPath);
    std::string text = TiledReader::readFile(fsPath, mapPath, MAX_FILE_BYTES, "map");
    // A bare file name has no parent path. It becomes "." because an empty base directory would
    // turn off the search for external tilesets.
    const std::string baseDir = std::filesystem::path(fsPath).parent_path().string();
    *this = TiledReader(mapPath, baseDir.empty() ? "." : baseDir).read(std::move(text));
}

TiledMap TiledMap::fromString(const std::string& xml, const std::string& nameForMessages,
                              const std::string& baseDir) {
    return TiledReader(nameForMessages, baseDir).read(xml);
}

TiledMap::XmlProbe TiledMap::probe(std::string_view xml) {
    XmlProbe probe;
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
    if (!result) {
        const auto offset =
            std::min(static_cast<size_t>(std::max<ptrdiff_t>(result.offset, 0)), xml.size());
        probe.line =
            1 + std::count(xml.begin(), xml.begin() + static_cast<ptrdiff_t>(offset), '\n');
        probe.description = result.description();
        return probe;
    }
    probe.wellFormed = true;
    probe.root = doc.document_element().name();
    return probe;
}

// The layers live on the heap, so pointers in `layers` stay valid when a map is moved.
TiledMap::TiledMap(TiledMap&&) noexcept = default;
TiledMap& TiledMap::operator=(TiledMap&&) noexcept = default;
TiledMap::~TiledMap() = default;

TiledLayer* TiledMap::getLayer(const std::string& name) const {
    for (TiledLayer* layer : layers) {
        if (layer->name == name) {
            return layer;
        }
    }
    return nullptr;
}

const TiledTileset* TiledMap::getGidOwner(int gid) const {
    // Tilesets are listed by rising firstgid; the owner is the last one starting at or below.
    const TiledTileset* owner = nullptr;
    for (const TiledTileset& tileset : tilesets) {
        // Comparing with the current owner gives the right answer even for an unsorted list. With
        // first IDs 1 and 101, ID 100 belongs to the first tileset and 101 to the second.
        if (tileset.firstGID <= gid && (owner == nullptr || tileset.firstGID >= owner->firstGID)) {
            owner = &tileset;
        }
    }
    return gid > 0 ? owner : nullptr;
}

// Writes *argb only on success. "#FF8000" gives 0xFFFF8000, while "80FF8000" keeps its own alpha
// of 0x80.
bool TiledMap::parseColor(const std::string& text, uint32_t* argb) {
    std::string_view hex = text;
    if (!hex.empty() && hex.front() == '#') {
        hex.remove_prefix(1);
    }
    if (hex.size() != 6 && hex.size() != 8) {
        return false;
    }
    uint32_t value = 0;
    for (char c : hex) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    // Six digits carry no alpha: such a colour is opaque.
    *argb = hex.size() == 6 ? (0xFF000000u | value) : value;
    return true;
}

}  // namespace flixel
