/*
 * Turns the text of a TMX map into a TiledMap, or throws a TiledError that names the file, the
 * layer and the spot reached. Control runs from read(), which counts tags and parses the XML,
 * through readDocument(), which takes the map's attributes and then hands properties, tilesets and
 * layers to their own readers in document order. Tile data ends in readCells(), which picks one of
 * three decoders. The methods share running totals checked against the limits in TiledMap, caches
 * of tilesets and templates, and the layer name and context_ prefix that fail() puts into
 * messages, so these must be set before anything that may fail.
 */
#include "flixel/tiled/TiledReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#include "flixel/util/FlxStringUtil.h"
#include "platform/FileRead.h"

namespace flixel {

namespace {

// This is 16,777,216 bytes. Object templates share the cap, and readFile() shifts it back down by
// 20 bits to print "16 MB", so a cap should be a whole number of megabytes.
constexpr long long MAX_TILESET_BYTES = 16LL << 20;
// Chunk positions are in tiles; anything this far out is not a map anyone drew.
constexpr long long MAX_CHUNK_OFFSET = 1LL << 30;

// The result is a view into the caller's characters, so it must not outlive them. Text made up of
// nothing but blanks comes back as an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool parseWhole(std::string_view s, long long* out) {
    return FlxStringUtil::parseWhole(trim(s), *out);
}

// Infinity and NaN are refused here, so positions, sizes and opacities read through this helper
// are finite numbers.
bool parseReal(std::string_view s, double* out) {
    return FlxStringUtil::parseWhole(trim(s), *out) && std::isfinite(*out);
}

// All the text directly inside an element (pugixml splits it around comments and CDATA).
std::string gatherText(const pugi::xml_node& node) {
    std::string text;
    // Pieces are joined in document order with nothing between them: "1,2", a comment and then
    // ",3" give "1,2,3". Text inside child elements is not collected.
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        }
    }
    return text;
}

std::string inQuotes(const std::string& s) {
    return "\"" + TiledError::printable(s) + "\"";
}

std::string attrText(const char* name, const pugi::xml_attribute& attr) {
    return std::string("attribute ") + name + "=" + inQuotes(attr.value());
}

std::string tileCount(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

// Nothing in read() resets the totals or the caches, so use one reader per map; a second map would
// go on counting from the first.
TiledReader::TiledReader(std::string file, std::string baseDir)
    : file_(std::move(file)), baseDir_(std::move(baseDir)) {}

// Never returns, and callers rely on that by carrying on without a return of their own. context_
// is glued straight onto the problem, so whoever sets it must end it with ": ".
void TiledReader::fail(const std::string& problem) const {
    if (inLayer_) {
        throw TiledError(file_, layer_, context_ + problem);
    }
    throw TiledError(file_, context_ + problem);
}

// `name` is what errors show and `fsPath` is what is opened; the two differ for tilesets and
// templates, whose errors carry the map's name. `what` is a bare noun such as "tileset", fitted
// into each message.
std::string TiledReader::readFile(const std::string& fsPath, const std::string& name,
                                  long long maxBytes, const std::string& what) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(fsPath, ec);
    if (ec || !fs::exists(status)) {
        throw TiledError(name, "cannot open the " + what + " (No such file or directory)");
    }
    if (fs::is_directory(status)) {
        throw TiledError(name, "is a directory, not a " + what + " file");
    }
    // Devices and pipes could block or never end; only plain files are read.
    if (!fs::is_regular_file(status)) {
        throw TiledError(name, "is not a regular file");
    }
    // Opened without blocking and looked at again once open (a FIFO put in its place meanwhile
    // is refused too), and read no further than the cap.
    std::string why;
    std::optional<std::string> data = platform::readRegularFile(
        fsPath, static_cast<uint64_t>(maxBytes), "the " + what + " file", &why);
    if (!data) {
        // The wording of `why` decides the message: a reason that starts with "is larger" is
        // replaced by one giving the cap in megabytes, so this test must follow the text
        // readRegularFile() produces.
        if (why.rfind("is larger", 0) == 0) {
            throw TiledError(name, "the " + what + " file is larger than " +
                                       std::to_string(maxBytes >> 20) + " MB");
        }
        // A reason starting with "is " already reads as a sentence after the file name and is
        // passed on as it stands; anything else is wrapped in "cannot read the ...".
        throw TiledError(
            name, why.rfind("is ", 0) == 0 ? why : "cannot read the " + what + " (" + why + ")");
    }
    // Returning *data without the move would copy the whole file, because it is a part of the
    // optional and not a local variable of its own.
    return std::move(*data);
}

// Must run before the text is parsed, as the point is to refuse it before a tree is built. The
// count starts at zero on each call, so the map and each template file are measured separately.
void TiledReader::countElements(std::string_view xml) const {
    long long elements = 0;
    for (size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        // A start tag: '<' and a name (not "</", "<!" or "<?"). Text inside comments or CDATA
        // may count too; that only errs on the safe side.
        const char next = at + 1 < xml.size() ? xml[at + 1] : '\0';
        // The counter goes up only when the three tests before it pass: "<a><b/></a>" counts 2. A
        // '<' that ends the text is followed by '\0' here and counts as well.
        if (next != '/' && next != '!' && next != '?' && ++elements > TiledMap::MAX_ELEMENTS) {
            fail("the map holds more than " + std::to_string(TiledMap::MAX_ELEMENTS) +
                 " XML elements");
        }
    }
}

// For callers that keep their text: the view is only read, and load_buffer() builds the tree from
// a copy of its own.
TiledMap TiledReader::read(std::string_view xml) {
    countElements(xml);
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
    return readDocument(doc, result, xml);
}

// For callers that give their text away, so that it can be freed before the layers are decoded.
TiledMap TiledReader::read(std::string&& xml) {
    countElements(xml);
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
    // When parsing fails the text has to stay, because readDocument() counts its newlines to find
    // the line of the error. Swapping with an empty string gives the memory back, which clear()
    // need not do.
    if (result) {
        // The tree holds its own copy; a big map's text need not be held twice from here on.
        std::string().swap(xml);
    }
    return readDocument(doc, result, xml);
}

TiledMap TiledReader::readDocument(const pugi::xml_document& doc,
                                   const pugi::xml_parse_result& result, std::string_view xml) {
    if (!result) {
        const size_t offset =
            std::min(static_cast<size_t>(std::max<ptrdiff_t>(result.offset, 0)), xml.size());
        const auto line =
            1 + std::count(xml.begin(), xml.begin() + static_cast<ptrdiff_t>(offset), '\n');
        fail("malformed XML at line " + std::to_string(line) + ": " + result.description());
    }
    const pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "map") != 0) {
        fail("not a TMX map (the root element is <" + TiledError::printable(root.name()) +
             "> instead of <map>)");
    }

    // Built as a local, so a failure further down discards the half-read map together with the
    // layers it already owns.
    TiledMap map;
    map.path = file_;
    map.version = root.attribute("version").value();
    map.tiledVersion = root.attribute("tiledversion").value();
    // Without the attribute the default "orthogonal" from TiledMap stands. The same goes for
    // renderorder and its "right-down".
    if (const pugi::xml_attribute orientation = root.attribute("orientation")) {
        map.orientation = orientation.value();
        if (map.orientation != "orthogonal") {
            fail("orientation " + inQuotes(map.orientation) +
                 " is not supported (only orthogonal maps are)");
        }
    }
    if (const pugi::xml_attribute order = root.attribute("renderorder")) {
        map.renderOrder = order.value();
    }
    map.width = sizeAttr(root, "width");
    map.height = sizeAttr(root, "height");
    // Sizes come first because sizeAttr() lets through anything up to the largest int; this is
    // where the map's own limits apply.
    checkSize(map.width, map.height, "the map");
    map.tileWidth = sizeAttr(root, "tilewidth");
    map.tileHeight = sizeAttr(root, "tileheight");
    map.infinite = boolAttr(root, "infinite", false);
    if (const pugi::xml_attribute color = root.attribute("backgroundcolor")) {
        if (!TiledMap::parseColor(color.value(), &map.backgroundColor)) {
            fail("backgroundcolor " + inQuotes(color.value()) +
                 " is not a colour (#RRGGBB or #AARRGGBB)");
        }
    }
    // Starting values only: readTileLayer() replaces them with the size of the layer or chunk at
    // hand before each call of readCells().
    expectedWidth_ = map.width;
    expectedHeight_ = map.height;

    // One pass in document order, which gives map.tilesets and map.layers their order. Elements of
    // other kinds are passed over without an error.
    for (const pugi::xml_node& child : root.children()) {
        const std::string_view kind = child.name();
        if (kind == "properties") {
            readProperties(child, map.properties);
        } else if (kind == "tileset") {
            readTileset(child, map);
        } else if (kind == "layer" || kind == "objectgroup" || kind == "imagelayer" ||
                   kind == "group") {
            readLayer(child, map, nullptr, 0);
        }
    }
    return map;
}

// A missing attribute yields `fallback` without a range check; one that is present must be a whole
// number from min to max, both included, or the read fails.
long long TiledReader::intAttr(const pugi::xml_node& node, const char* name, long long fallback,
                               long long min, long long max) const {
    const pugi::xml_attribute attr = node.attribute(name);
    if (!attr) {
        return fallback;
    }
    long long value = 0;
    if (!parseWhole(attr.value(), &value)) {
        // A number too long for 64 bits is still a number, just an absurd one.
        double real = 0;
        // Only picks the message. 99999999999999999999 does not fit in 64 bits but is whole as a
        // double, so it is "out of range"; 1.5 differs from its floor and is "not a whole number".
        if (parseReal(attr.value(), &real) && std::floor(real) == real) {
            fail(attrText(name, attr) + " is out of range");
        }
        fail(attrText(name, attr) + " is not a whole number");
    }
    // Tested ahead of the range so that a width of -3 is called negative. Attributes that allow
    // negatives, such as a chunk's x, have a min below zero and go on to the range test.
    if (value < 0 && min >= 0) {
        fail(attrText(name, attr) + " is negative");
    }
    if (value < min || value > max) {
        fail(attrText(name, attr) + " is out of range");
    }
    return value;
}

// The upper bound is the largest int, so the cast cannot change the value. A missing size reads as
// 0.
int TiledReader::sizeAttr(const pugi::xml_node& node, const char* name) const {
    return static_cast<int>(intAttr(node, name, 0, 0, std::numeric_limits<int>::max()));
}

// There is no upper bound: an opacity of 2 is kept as 2.
double TiledReader::doubleAttr(const pugi::xml_node& node, const char* name, double fallback,
                               bool allowNegative) const {
    const pugi::xml_attribute attr = node.attribute(name);
    if (!attr) {
        return fallback;
    }
    double value = 0;
    if (!parseReal(attr.value(), &value)) {
        fail(attrText(name, attr) + " is not a number");
    }
    if (!allowNegative && value < 0) {
        fail(attrText(name, attr) + " is negative");
    }
    return value;
}

// Takes "true", "false" or a whole number, where 0 is false and anything above it true. The
// fallback serves only a missing attribute; a word such as "yes", or -1, is an error.
bool TiledReader::boolAttr(const pugi::xml_node& node, const char* name, bool fallback) const {
    const pugi::xml_attribute attr = node.attribute(name);
    if (!attr) {
        return fallback;
    }
    const std::string_view text = trim(attr.value());
    if (text == "true") {
        return true;
    }
    if (text == "false") {
        return false;
    }
    return intAttr(node, name, 0, 0, std::numeric_limits<int>::max()) != 0;
}

// Read as an unsigned 32-bit value because the top bits carry flip flags: 0x80000001 is
// 2147483649, too large for an int. A missing gid reads as 0, the empty cell.
uint32_t TiledReader::gidAttr(const pugi::xml_node& node) const {
    return static_cast<uint32_t>(intAttr(node, "gid", 0, 0, 0xFFFFFFFFLL));
}

// The sides are tested first, so the product is formed only when both are at most 4096 and cannot
// overflow. 1000 x 1000 just passes; 4096 x 4096 is 16,777,216 cells and fails although each side
// is allowed. Callers pass sizes that are not negative.
void TiledReader::checkSize(long long width, long long height, const std::string& what) const {
    if (width > TiledMap::MAX_SIDE || height > TiledMap::MAX_SIDE ||
        width * height > TiledMap::MAX_CELLS) {
        fail(what + " is " + std::to_string(width) + " x " + std::to_string(height) +
             " tiles, more than allowed (at most " + std::to_string(TiledMap::MAX_SIDE) +
             " tiles a side and " + std::to_string(TiledMap::MAX_CELLS) + " cells)");
    }
}

// Call this before the cells are allocated or decoded, so that a map over the limit is refused
// before the work is done. The total runs on across layers.
void TiledReader::addCells(long long cells) {
    totalCells_ += cells;
    if (totalCells_ > TiledMap::MAX_TOTAL_CELLS) {
        fail("the map's tile layers hold more than " + std::to_string(TiledMap::MAX_TOTAL_CELLS) +
             " cells together");
    }
}

// Counts first and compares afterwards, so with a limit of 1000 the 1000th item passes and the
// 1001st fails. The counter is changed through the reference, which is how const methods such as
// readProperties() can use it.
void TiledReader::count(long long& counter, long long limit, const char* what) const {
    if (++counter > limit) {
        fail("the map holds more than " + std::to_string(limit) + " " + what);
    }
}

// A null node has no children, so callers pass node.child("properties") without testing it. set()
// overwrites, so the last of several equal names wins; readObjectFields() relies on this to lay an
// object's properties over its template's.
void TiledReader::readProperties(const pugi::xml_node& node, TiledPropertySet& out) const {
    for (const pugi::xml_node& property : node.children("property")) {
        count(properties_, TiledMap::MAX_PROPERTIES, "properties");
        // Presence decides, not content: value="" gives an empty string and the element's text is
        // not looked at.
        const pugi::xml_attribute value = property.attribute("value");
        // Multi-line strings are written as the element's text instead of a value attribute.
        out.set(property.attribute("name").value(),
                value ? std::string(value.value()) : gatherText(property));
    }
}

void TiledReader::readTileset(const pugi::xml_node& node, TiledMap& map) {
    count(tilesets_, TiledMap::MAX_TILESETS, "tilesets");
    TiledTileset tileset;
    tileset.source = node.attribute("source").value();
    tileset.name = node.attribute("name").value();
    // Set before firstgid is read, so that its errors already name the tileset: by source when it
    // is external, otherwise by name.
    context_ = "tileset " + inQuotes(tileset.isExternal() ? tileset.source : tileset.name) + ": ";
    if (!node.attribute("firstgid")) {
        fail("attribute firstgid is missing");
    }
    // The lowest ID is 1 because 0 means an empty cell. The highest, 0x0FFFFFFF, fills the low 28
    // bits, leaving free the four bits that tile data uses for flips.
    tileset.firstGID = static_cast<int>(intAttr(node, "firstgid", 1, 1, 0x0FFFFFFF));
    if (tileset.isExternal()) {
        tileset.loaded = false;
        // With no base directory the tileset stays unloaded and sourceLookedFor stays empty, so no
        // file is touched.
        if (!baseDir_.empty()) {
            namespace fs = std::filesystem;
            fs::path tsx(tileset.source);
            if (tsx.is_relative()) {
                tsx = fs::path(baseDir_) / tsx;
            }
            std::error_code ec;
            // The key is the joined path as text and is not normalised, so two spellings of one
            // path are read and kept separately.
            const auto cached = tsxCache_.find(tsx.string());
            tileset.sourceLookedFor = tsx.string();
            if (cached != tsxCache_.end()) {
                // firstGID belongs to this reference and not to the .tsx, and the copy on the next
                // line overwrites it, so it is saved first. A sheet used at 1 and again at 101
                // keeps both numbers.
                const int firstGID = tileset.firstGID;
                tileset = cached->second;
                tileset.firstGID = firstGID;
            } else if (const fs::file_status status = fs::status(tsx, ec);
                       !fs::is_regular_file(status)) {
                // A missing .tsx only leaves the tileset unread; what the file is instead is
                // kept for whoever needs the tileset. Nothing but a plain file is opened.
                tileset.unreadWhy = fs::is_directory(status) ? "is a directory"
                                    : fs::exists(status)     ? "is not a regular file"
                                                             : "not found";
            } else {
                std::string text;
                // readFile() throws with the map's name but without context_. Catching the error
                // and failing again with just its problem adds the prefix that names the tileset.
                try {
                    text = readFile(tsx.string(), file_, MAX_TILESET_BYTES, "tileset");
                } catch (const TiledError& e) {
                    fail(e.problem());
                }
                pugi::xml_document doc;
                const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
                if (!result) {
                    fail(std::string("malformed XML: ") + result.description());
                }
                const pugi::xml_node root = doc.document_element();
                if (std::strcmp(root.name(), "tileset") != 0) {
                    fail("not a TSX tileset (the root element is <" +
                         TiledError::printable(root.name()) + ">)");
                }
                // Values in the .tsx are laid over what the map's element gave, and a name in the
                // .tsx replaces the one read above.
                readTilesetBody(root, tileset);
                tileset.loaded = true;
                // Reached only after a full read, so the cache holds loaded tilesets and no
                // failures. The copy is taken before imagePathFromMap is worked out, so that step
                // below runs for cached tilesets too.
                tsxCache_[tsx.string()] = tileset;
            }
        }
    } else {
        readTilesetBody(node, tileset);
    }
    tileset.imagePathFromMap = tileset.imagePath;
    // A .tsx gives its image relative to itself, so the path is rebuilt from the map's side:
    // source "tiles/a.tsx" with image "../img/a.png" becomes "tiles/../img/a.png" and then
    // "img/a.png". Embedded tilesets keep their path as written.
    if (tileset.loaded && tileset.isExternal() && !tileset.imagePath.empty()) {
        const std::filesystem::path image(tileset.imagePath);
        tileset.imagePathFromMap =
            image.is_absolute() ? tileset.imagePath
                                : (std::filesystem::path(tileset.source).parent_path() / image)
                                      .lexically_normal()
                                      .string();
    }
    // Dropped so that later errors about the map are not blamed on this tileset.
    context_.clear();
    map.tilesets.push_back(std::move(tileset));
}

// Serves both the <tileset> inside a map and the root of a .tsx. Numbers that are absent become 0
// and are not refused here, so users of a tileset must expect zero sizes and columns.
void TiledReader::readTilesetBody(const pugi::xml_node& node, TiledTileset& tileset) {
    if (const pugi::xml_attribute name = node.attribute("name")) {
        tileset.name = name.value();
    }
    tileset.tileWidth = sizeAttr(node, "tilewidth");
    tileset.tileHeight = sizeAttr(node, "tileheight");
    tileset.tileCount = sizeAttr(node, "tilecount");
    tileset.columns = sizeAttr(node, "columns");
    tileset.spacing = sizeAttr(node, "spacing");
    tileset.margin = sizeAttr(node, "margin");
    if (const pugi::xml_node image = node.child("image")) {
        tileset.imagePath = image.attribute("source").value();
        tileset.imageWidth = sizeAttr(image, "width");
        tileset.imageHeight = sizeAttr(image, "height");
    }
    if (const pugi::xml_node offset = node.child("tileoffset")) {
        // 1,048,576 pixels either way, which keeps both casts within an int.
        constexpr long long MAX_OFFSET = 1 << 20;
        tileset.tileOffsetX = static_cast<int>(intAttr(offset, "x", 0, -MAX_OFFSET, MAX_OFFSET));
        tileset.tileOffsetY = static_cast<int>(intAttr(offset, "y", 0, -MAX_OFFSET, MAX_OFFSET));
    }
    // Looked up once, not per tile: without one, each tile would search all the tileset's children.
    const bool oneSheet = static_cast<bool>(node.child("image"));
    for (const pugi::xml_node& tile : node.children("tile")) {
        // Once true the flag stays true, so one tile with its own image is enough. When the
        // tileset has a sheet image, images on tiles do not make it a collection.
        tileset.imageCollection =
            tileset.imageCollection || (!oneSheet && static_cast<bool>(tile.child("image")));
        tileset.animated = tileset.animated || static_cast<bool>(tile.child("animation"));
    }
    readProperties(node.child("properties"), tileset.properties);
}

// Run for each kind of layer before the part of its own, with layer_ already set so that errors
// name the layer. Opacity may not be negative; offsets and parallax may.
void TiledReader::readCommon(const pugi::xml_node& node, TiledLayer& layer) const {
    layer.id = sizeAttr(node, "id");
    layer.visible = boolAttr(node, "visible", true);
    layer.opacity = doubleAttr(node, "opacity", 1.0, false);
    layer.offsetX = doubleAttr(node, "offsetx", 0.0, true);
    layer.offsetY = doubleAttr(node, "offsety", 0.0, true);
    layer.parallaxX = doubleAttr(node, "parallaxx", 1.0, true);
    layer.parallaxY = doubleAttr(node, "parallaxy", 1.0, true);
    if (const pugi::xml_attribute tint = node.attribute("tintcolor")) {
        if (!TiledMap::parseColor(tint.value(), &layer.tintColor)) {
            fail("tintcolor " + inQuotes(tint.value()) + " is not a colour (#RRGGBB or #AARRGGBB)");
        }
        // Set only once the colour has parsed, so hasTint vouches for tintColor.
        layer.hasTint = true;
    }
    readProperties(node.child("properties"), layer.properties);
}

void TiledReader::readLayer(const pugi::xml_node& node, TiledMap& map, TiledLayer* parent,
                            int depth) {
    // Top layers are at depth 0, so depths 0 to 63 are accepted, for layers of each kind and not
    // just groups. This also bounds the recursion below, and with it the stack it needs.
    if (depth >= TiledMap::MAX_GROUP_DEPTH) {
        fail("group layers are nested more than " + std::to_string(TiledMap::MAX_GROUP_DEPTH) +
             " deep");
    }
    count(layers_, TiledMap::MAX_LAYERS, "layers");
    const std::string_view kind = node.name();
    std::unique_ptr<TiledLayer> owned;
    if (kind == "layer") {
        owned = std::make_unique<TiledTileLayer>();
    } else if (kind == "objectgroup") {
        owned = std::make_unique<TiledObjectLayer>();
    } else if (kind == "imagelayer") {
        owned = std::make_unique<TiledImageLayer>();
    } else {
        owned = std::make_unique<TiledLayer>(TiledLayerType::GROUP);
    }
    // The plain pointer is taken before ownership moves into owned_. Layers live on the heap, so
    // pointers in map.layers and in `parent` stay good when either vector grows or the map is
    // moved.
    TiledLayer* layer = owned.get();
    layer->name = node.attribute("name").value();
    layer->parent = parent;
    map.layers.push_back(layer);
    map.owned_.push_back(std::move(owned));

    // From here fail() names this layer. The old context goes too, so that no earlier prefix
    // sticks to its errors.
    inLayer_ = true;
    layer_ = layer->name;
    context_.clear();
    readCommon(node, *layer);
    // The casts hold as long as each layer class hands its own type to TiledLayer, as
    // TiledObjectLayer does with OBJECT. A new kind of layer needs a branch above as well as a
    // case here.
    switch (layer->type) {
        case TiledLayerType::TILE:
            readTileLayer(node, static_cast<TiledTileLayer&>(*layer));
            break;
        case TiledLayerType::OBJECT:
            readObjectLayer(node, static_cast<TiledObjectLayer&>(*layer));
            break;
        case TiledLayerType::IMAGE:
            readImageLayer(node, static_cast<TiledImageLayer&>(*layer));
            break;
        case TiledLayerType::GROUP:
            // The group itself is already in map.layers, which is what puts it before its
            // children. Its properties were taken by readCommon(), so other elements are skipped
            // here.
            for (const pugi::xml_node& child : node.children()) {
                const std::string_view childKind = child.name();
                if (childKind == "layer" || childKind == "objectgroup" ||
                    childKind == "imagelayer" || childKind == "group") {
                    readLayer(child, map, layer, depth + 1);
                }
            }
            break;
    }
    inLayer_ = false;
    layer_.clear();
    context_.clear();
}

// Settles size, encoding and compression first, then takes one of two ways: a single block of
// cells, or chunks that are gathered, measured and copied into one array. On both ways limits are
// tested before memory is taken.
void TiledReader::readTileLayer(const pugi::xml_node& node, TiledTileLayer& layer) {
    layer.width = sizeAttr(node, "width");
    layer.height = sizeAttr(node, "height");
    layer.x = static_cast<int>(intAttr(node, "x", 0, -MAX_CHUNK_OFFSET, MAX_CHUNK_OFFSET));
    layer.y = static_cast<int>(intAttr(node, "y", 0, -MAX_CHUNK_OFFSET, MAX_CHUNK_OFFSET));
    checkSize(layer.width, layer.height, "the layer");

    const pugi::xml_node data = node.child("data");
    if (!data) {
        // A layer of no cells has nothing to hold; any other needs its data.
        if (layer.width == 0 || layer.height == 0) {
            return;
        }
        fail("has no <data> element");
    }
    layer.encoding = data.attribute("encoding").value();
    layer.compression = data.attribute("compression").value();
    // Without an encoding attribute the cells are <tile> elements. The strings are kept on the
    // layer as written; the two enums steer the decoding.
    Encoding encoding = Encoding::XML;
    if (layer.encoding == "csv") {
        encoding = Encoding::CSV;
    } else if (layer.encoding == "base64") {
        encoding = Encoding::BASE64;
    } else if (!layer.encoding.empty()) {
        fail("encoding " + inQuotes(layer.encoding) + " is not supported (csv or base64)");
    }
    TiledData::Compression compression = TiledData::Compression::NONE;
    if (layer.compression == "zlib") {
        compression = TiledData::Compression::ZLIB;
    } else if (layer.compression == "gzip") {
        compression = TiledData::Compression::GZIP;
    } else if (layer.compression == "zstd") {
        compression = TiledData::Compression::ZSTD;
    } else if (!layer.compression.empty()) {
        fail("compression " + inQuotes(layer.compression) +
             " is not supported (zlib, gzip or zstd)");
    }
    // Compressed bytes can only be carried as base64 here, so compression with CSV or <tile>
    // elements is refused and not ignored.
    if (compression != TiledData::Compression::NONE && encoding != Encoding::BASE64) {
        fail("compression " + inQuotes(layer.compression) + " needs base64 encoding");
    }

    // Copies a block into the layer's row-major arrays, which must already be sized and large
    // enough, as no index is tested. `left` and `top` count from the layer's corner: in a layer 48
    // wide, a block at left 32, top 0 puts its row 1, column 2 at 1 * 48 + 32 + 2 = 82.
    auto store = [&layer](const std::vector<uint32_t>& cells, int cellsWide, int cellsHigh,
                          long long left, long long top) {
        for (int row = 0; row < cellsHigh; ++row) {
            for (int column = 0; column < cellsWide; ++column) {
                const uint32_t raw = cells[static_cast<size_t>(row) * cellsWide + column];
                const size_t at = static_cast<size_t>(top + row) * layer.width +
                                  static_cast<size_t>(left + column);
                layer.tileArray[at] = static_cast<int>(raw & ~TiledTileLayer::FLAG_BITS);
                // The shift keeps the top four bits: 0x80000005 gives flags of 8.
                layer.flipFlags[at] = static_cast<uint8_t>(raw >> 28);
            }
        }
    };

    struct Chunk {
        pugi::xml_node node;
        long long x, y;
        int width, height;
    };
    // Chunks are gathered before any is decoded, because the array can be sized only when the
    // position of each is known. A pugi::xml_node is a small handle, so keeping it copies no data.
    std::vector<Chunk> chunks;
    for (const pugi::xml_node& chunkNode : data.children("chunk")) {
        Chunk chunk{chunkNode, 0, 0, 0, 0};
        chunk.x = intAttr(chunkNode, "x", 0, -MAX_CHUNK_OFFSET, MAX_CHUNK_OFFSET);
        chunk.y = intAttr(chunkNode, "y", 0, -MAX_CHUNK_OFFSET, MAX_CHUNK_OFFSET);
        // x and y have to be read first, since the prefix shows them; errors in the size and the
        // cells then say which chunk is meant.
        context_ = "chunk at (" + std::to_string(chunk.x) + ", " + std::to_string(chunk.y) + "): ";
        chunk.width = sizeAttr(chunkNode, "width");
        chunk.height = sizeAttr(chunkNode, "height");
        checkSize(chunk.width, chunk.height, "the chunk");
        chunks.push_back(chunk);
    }
    context_.clear();

    if (chunks.empty()) {
        // Counted before readCells() so that the total is tested ahead of decoding. The expected
        // size is set for the message of failCellCount().
        addCells(static_cast<long long>(layer.width) * layer.height);
        expectedWidth_ = layer.width;
        expectedHeight_ = layer.height;
        const std::vector<uint32_t> cells =
            readCells(data, encoding, compression, layer.width, layer.height);
        layer.tileArray.assign(cells.size(), 0);
        layer.flipFlags.assign(cells.size(), 0);
        store(cells, layer.width, layer.height, 0, 0);
        return;
    }

    // An infinite map: one array over the chunks' bounding box, its corner kept in x and y.
    layer.chunked = true;
    // Starts from the first chunk and not from 0, so the box does not stretch to the origin
    // without need. Chunks of 16 x 16 at (-16, 0) and (0, 16) give left -16, top 0, right 16 and
    // bottom 32: a box of 32 x 32.
    long long left = chunks.front().x, top = chunks.front().y;
    long long right = left + chunks.front().width, bottom = top + chunks.front().height;
    for (const Chunk& chunk : chunks) {
        left = std::min(left, chunk.x);
        top = std::min(top, chunk.y);
        right = std::max(right, chunk.x + chunk.width);
        bottom = std::max(bottom, chunk.y + chunk.height);
    }
    // A few small chunks can span a huge box: 16 x 16 chunks at x = 0 and x = 5000 need a width of
    // 5016 and are refused, though each is fine alone.
    checkSize(right - left, bottom - top, "the chunks' bounding box");
    // The box replaces the position and size read from the layer's attributes. Chunk positions lie
    // within 2^30 of zero, so they fit an int.
    layer.x = static_cast<int>(left);
    layer.y = static_cast<int>(top);
    layer.width = static_cast<int>(right - left);
    layer.height = static_cast<int>(bottom - top);
    addCells(static_cast<long long>(layer.width) * layer.height);
    // The zeros matter: cells that no chunk covers stay 0, which means no tile.
    layer.tileArray.assign(static_cast<size_t>(layer.width) * layer.height, 0);
    layer.flipFlags.assign(layer.tileArray.size(), 0);
    for (const Chunk& chunk : chunks) {
        context_ = "chunk at (" + std::to_string(chunk.x) + ", " + std::to_string(chunk.y) + "): ";
        // Added on top of the box counted above: two 16 x 16 chunks side by side cost 512 for the
        // box and 512 for decoding, 1024 in all.
        addCells(static_cast<long long>(chunk.width) * chunk.height);
        expectedWidth_ = chunk.width;
        expectedHeight_ = chunk.height;
        const std::vector<uint32_t> cells =
            readCells(chunk.node, encoding, compression, chunk.width, chunk.height);
        // Subtracting the box's corner turns map positions into array positions that are never
        // negative. Chunks are stored in document order and their zeros are written too, so where
        // two overlap the later one wins completely.
        store(cells, chunk.width, chunk.height, chunk.x - left, chunk.y - top);
    }
    context_.clear();
}

// Returns exactly width * height cells in row order or fails, which lets store() index the result
// without testing. `holder` is the <data> element or, for infinite maps, one <chunk>.
std::vector<uint32_t> TiledReader::readCells(const pugi::xml_node& holder, Encoding encoding,
                                             TiledData::Compression compression, int width,
                                             int height) {
    const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height);
    switch (encoding) {
        case Encoding::XML:
            return readXmlCells(holder, expected);
        case Encoding::CSV:
            // The decoder gets a view of a temporary string. That works because the string lives
            // until the call is over and the decoder returns values, not views.
            return readCsvCells(gatherText(holder), expected);
        case Encoding::BASE64:
            return readBase64Cells(gatherText(holder), compression, expected);
    }
    return {};
}

// Depends on expectedWidth_ and expectedHeight_ being set for the block just read. For a 10 x 10
// layer one cell short it says "data has 99 cells, expected 100 (10 x 10)".
void TiledReader::failCellCount(size_t found) const {
    const size_t expected =
        static_cast<size_t>(expectedWidth_) * static_cast<size_t>(expectedHeight_);
    fail("data has " + std::to_string(found) + " cells, expected " + std::to_string(expected) +
         " (" + tileCount(expectedWidth_, expectedHeight_) + ")");
}

std::vector<uint32_t> TiledReader::readXmlCells(const pugi::xml_node& holder,
                                                size_t expected) const {
    std::vector<uint32_t> cells(expected, 0);
    size_t count = 0;
    for (const pugi::xml_node& tile : holder.children("tile")) {
        // Counting on past the end keeps the message exact; nothing more is stored.
        if (count < expected) {
            // A <tile> without a gid gives 0, an empty cell.
            cells[count] = gidAttr(tile);
        }
        ++count;
    }
    if (count != expected) {
        failCellCount(count);
    }
    return cells;
}

// Takes runs of digits parted by commas, with blanks allowed around each. A comma after the last
// value is accepted, as "1,2," gives two values; too few or too many are caught by the count at
// the end.
std::vector<uint32_t> TiledReader::readCsvCells(std::string_view text, size_t expected) const {
    std::vector<uint32_t> cells(expected, 0);
    size_t count = 0;
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() &&
               (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) {
            ++i;
        }
    };
    skipSpace();
    while (i < text.size()) {
        // Counted from 1, for messages only.
        const size_t ordinal = count + 1;
        // A value has to start here, so a comma means that one was left out: "1,,2" fails with an
        // empty value at value 2. Signs are refused the same way.
        if (text[i] < '0' || text[i] > '9') {
            const char c = text[i];
            // The byte is compared as unsigned because char may be signed. Bytes outside 0x21 to
            // 0x7E are named just "character", so none of them is printed raw.
            fail("CSV data has " +
                 (c == ',' ? std::string("an empty value")
                           : "an unexpected " + (static_cast<unsigned char>(c) >= 0x21 &&
                                                         static_cast<unsigned char>(c) < 0x7F
                                                     ? std::string("'") + c + "'"
                                                     : std::string("character"))) +
                 " at value " + std::to_string(ordinal));
        }
        uint64_t value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<uint64_t>(text[i] - '0');
            // Tested after each digit, so the value is at most 4294967295 before the next
            // multiplication and cannot overflow 64 bits however long the run of digits is.
            if (value > 0xFFFFFFFFull) {
                fail("CSV value " + std::to_string(ordinal) + " is out of range");
            }
            ++i;
        }
        // Values past the end are counted but not stored, so the message can give the true number.
        if (count < expected) {
            cells[count] = static_cast<uint32_t>(value);
        }
        ++count;
        skipSpace();
        if (i < text.size()) {
            // Blanks alone do not part values: "1 2" fails with an unexpected '2' after value 1.
            if (text[i] != ',') {
                const char c = text[i];
                fail("CSV data has an unexpected " +
                     (static_cast<unsigned char>(c) >= 0x21 && static_cast<unsigned char>(c) < 0x7F
                          ? std::string("'") + c + "'"
                          : std::string("character")) +
                     " after value " + std::to_string(ordinal));
            }
            ++i;
            skipSpace();
        }
    }
    if (count != expected) {
        failCellCount(count);
    }
    return cells;
}

// The decoded bytes are the cells in order, four to each. Size is tested in two steps, whole cells
// first and then their number, so the loop below can index without tests.
std::vector<uint32_t> TiledReader::readBase64Cells(std::string_view text,
                                                   TiledData::Compression compression,
                                                   size_t expected) const {
    std::string error;
    std::string packed;
    if (!TiledData::decodeBase64(text, packed, &error)) {
        fail(error);
    }
    std::string bytes;
    if (compression == TiledData::Compression::NONE) {
        // Without compression the decoded text is already the cell data. Otherwise decompress() is
        // told the size wanted, expected * 4 bytes.
        bytes = std::move(packed);
    } else if (!TiledData::decompress(compression, packed, expected * 4, bytes, &error)) {
        fail(error);
    }
    // Dividing by 4 would hide leftover bytes: 10 bytes would pass as 2 cells.
    if (bytes.size() % 4 != 0) {
        fail("data has " + std::to_string(bytes.size()) +
             " bytes, not a whole number of 4-byte tile IDs");
    }
    if (bytes.size() / 4 != expected) {
        failCellCount(bytes.size() / 4);
    }
    std::vector<uint32_t> cells(expected, 0);
    for (size_t n = 0; n < expected; ++n) {
        // Read as unsigned bytes, lowest first, and joined by shifts, so the result does not
        // depend on the machine's byte order. The bytes 05 00 00 80 give 0x80000005.
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + n * 4);
        cells[n] = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                   (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    return cells;
}

void TiledReader::readObjectLayer(const pugi::xml_node& node, TiledObjectLayer& layer) {
    layer.color = node.attribute("color").value();
    layer.drawOrder = node.attribute("draworder").as_string("topdown");
    for (const pugi::xml_node& child : node.children("object")) {
        // Cleared ahead of count(), so that going over the limit is not blamed on the object
        // before.
        context_.clear();
        count(objects_, TiledMap::MAX_OBJECTS, "objects");
        TiledObject object;
        object.id = sizeAttr(child, "id");
        context_ = "object " + std::to_string(object.id) + ": ";
        readObject(child, object);
        layer.objects.push_back(std::move(object));
    }
    context_.clear();
}

void TiledReader::readObject(const pugi::xml_node& node, TiledObject& object) {
    object.templatePath = node.attribute("template").value();
    if (!object.templatePath.empty() && !baseDir_.empty()) {
        // The template's object first; whatever the object says itself is then read over it.
        const std::string context = context_;
        // Added to the object's prefix, giving messages like: object 7: template "a.tx": not
        // found. The saved prefix is put back before the object's own fields are read.
        context_ += "template " + inQuotes(object.templatePath) + ": ";
        const pugi::xml_node templated = templateObject(object.templatePath, object);
        readObjectFields(templated, object);
        // Both flags are set between the two passes: they record what the template gave, and the
        // pass over the object itself clears them again if it brings its own class or size.
        object.typeFromTemplate = !object.type.empty();
        object.sizeFromTemplate = templated.attribute("width") || templated.attribute("height");
        context_ = context;
    }
    readObjectFields(node, object);
}

// The node returned points into a document held by templates_, which nothing here erases from, so
// it stays valid while the reader lives. Unlike a missing tileset, a missing template ends the
// read.
pugi::xml_node TiledReader::templateObject(const std::string& source, TiledObject& object) {
    namespace fs = std::filesystem;
    fs::path tx(source);
    if (tx.is_relative()) {
        tx = fs::path(baseDir_) / tx;
    }
    object.templateLookedFor = tx.string();
    auto cached = templates_.find(tx.string());
    if (cached == templates_.end()) {
        // Counted only when the file is not cached, so many objects may share one template. The
        // limit is the number allowed for tilesets.
        count(templateFiles_, TiledMap::MAX_TILESETS, "template files");
        std::error_code ec;
        const fs::file_status status = fs::status(tx, ec);
        if (!fs::is_regular_file(status)) {
            fail(std::string(fs::is_directory(status) ? "is a directory"
                             : fs::exists(status)     ? "is not a regular file"
                                                      : "not found") +
                 " (looked for " + tx.string() + ")");
        }
        std::string text;
        try {
            text = readFile(tx.string(), file_, MAX_TILESET_BYTES, "template");
        } catch (const TiledError& e) {
            fail(e.problem());
        }
        countElements(text);
        // Held through a pointer so that the document stays put when it is handed to the cache,
        // since its nodes are reached through it.
        auto doc = std::make_unique<pugi::xml_document>();
        const pugi::xml_parse_result result = doc->load_buffer(text.data(), text.size());
        if (!result) {
            fail(std::string("malformed XML: ") + result.description());
        }
        const pugi::xml_node root = doc->document_element();
        if (std::strcmp(root.name(), "template") != 0) {
            fail("not a TX template (the root element is <" + TiledError::printable(root.name()) +
                 ">)");
        }
        if (!root.child("object")) {
            fail("holds no <object>");
        }
        // Stored only after the checks above, so a cached document has an <object> and the last
        // line need not test for one.
        cached = templates_.emplace(tx.string(), std::move(doc)).first;
    }
    return cached->second->document_element().child("object");
}

// Runs once for a plain object and twice for one with a template, the template first. What an
// element leaves out must therefore leave the object's present value alone.
void TiledReader::readObjectFields(const pugi::xml_node& node, TiledObject& object) {
    // A name that is present but empty still replaces the template's, whereas an empty type or
    // class does not.
    if (const pugi::xml_attribute name = node.attribute("name")) {
        object.name = name.value();
    }
    // Tiled 1.9 and later write "class"; an empty one is no class of its own.
    const char* type = node.attribute("type").value();
    if (*type == '\0') {
        type = node.attribute("class").value();
    }
    if (*type != '\0') {
        object.type = type;
        object.typeFromTemplate = false;
    }
    // The present value is the fallback here and for the numbers below: 0 on a first pass, the
    // template's value on the second.
    object.x = doubleAttr(node, "x", object.x, true);
    object.y = doubleAttr(node, "y", object.y, true);
    // Either attribute clears the flag. An object that gives just its width still takes its height
    // from the template.
    if (node.attribute("width") || node.attribute("height")) {
        object.sizeFromTemplate = false;
    }
    object.width = doubleAttr(node, "width", object.width, false);
    object.height = doubleAttr(node, "height", object.height, false);
    object.rotation = doubleAttr(node, "rotation", object.rotation, true);
    object.visible = boolAttr(node, "visible", object.visible);
    // Tested for presence, so an object without a gid keeps its template's tile, flips and shape.
    // When it has one, ID and flips are replaced together.
    if (node.attribute("gid")) {
        const uint32_t gid = gidAttr(node);
        object.gid = static_cast<int>(gid & ~TiledTileLayer::FLAG_BITS);
        object.flipFlags = static_cast<uint8_t>(gid >> 28);
        object.shape = TiledObjectShape::TILE;
    }
    // The first match wins, and it overrides the TILE shape set by a gid. With none of these
    // children the shape stays as it was: RECTANGLE by default, or what the template gave.
    if (node.child("ellipse")) {
        object.shape = TiledObjectShape::ELLIPSE;
    } else if (node.child("point")) {
        object.shape = TiledObjectShape::POINT;
    } else if (const pugi::xml_node text = node.child("text")) {
        object.shape = TiledObjectShape::TEXT;
        object.text = gatherText(text);
    } else if (node.child("polygon") || node.child("polyline")) {
        // One of the two exists at this point; a polygon is preferred if both do.
        pugi::xml_node poly = node.child("polygon");
        object.shape = poly ? TiledObjectShape::POLYGON : object.shape;
        if (!poly) {
            poly = node.child("polyline");
            object.shape = poly ? TiledObjectShape::POLYLINE : object.shape;
        }
        if (poly) {
            // The object's own vertices replace the template's; without this they would be added
            // after them.
            object.points.clear();
            const std::string_view points = poly.attribute("points").value();
            size_t i = 0;
            while (i < points.size()) {
                // With "0,0 16,0 16,8" the first space is at 3, so the pair is "0,0" and i becomes
                // 4. After the last pair find() returns npos, which min() cuts to the length, 13;
                // i becomes 14 and the loop ends.
                const size_t space = std::min(points.find(' ', i), points.size());
                const std::string_view pair = points.substr(i, space - i);
                i = space + 1;
                // Two spaces in a row, or one at either end, leave an empty piece, which is not an
                // error.
                if (pair.empty()) {
                    continue;
                }
                const size_t comma = pair.find(',');
                FlxPoint point;
                if (comma == std::string_view::npos ||
                    !parseReal(pair.substr(0, comma), &point.x) ||
                    !parseReal(pair.substr(comma + 1), &point.y)) {
                    fail("points " + inQuotes(std::string(points)) + " are not x,y pairs");
                }
                object.points.push_back(point);
            }
        }
    }
    // On the second pass the object's properties replace template ones of the same name, and the
    // rest of the template's remain.
    readProperties(node.child("properties"), object.properties);
}

// Only notes the path and the size; the image is not opened here. A layer without an <image> is
// accepted, and its image fields are left as they were made.
void TiledReader::readImageLayer(const pugi::xml_node& node, TiledImageLayer& layer) const {
    layer.repeatX = boolAttr(node, "repeatx", false);
    layer.repeatY = boolAttr(node, "repeaty", false);
    if (const pugi::xml_node image = node.child("image")) {
        layer.imagePath = image.attribute("source").value();
        layer.imageWidth = sizeAttr(image, "width");
        layer.imageHeight = sizeAttr(image, "height");
    }
}

}  // namespace flixel
