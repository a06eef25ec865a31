#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "flixel/tiled/TiledData.h"
#include "flixel/tiled/TiledMap.h"

namespace flixel {

// Turns TMX text into a TiledMap. Every value is checked as it is read; the first problem throws
// a TiledError naming the file, the layer it sits in and what is wrong.
class TiledReader {
  public:
    // file: the name used in messages; baseDir: where external tilesets are looked for ("" = not).
    TiledReader(std::string file, std::string baseDir);

    TiledMap read(std::string_view xml);
    // The same, letting go of the text once it is parsed (a big map's text is not kept twice).
    TiledMap read(std::string&& xml);

    // Reads a whole regular file of at most maxBytes; throws TiledError(name, ...) otherwise.
    static std::string readFile(const std::string& fsPath, const std::string& name,
                                long long maxBytes, const std::string& what);

  private:
    enum class Encoding { XML, CSV, BASE64 };

    [[noreturn]] void fail(const std::string& problem) const;
    // Refuses a text of more than MAX_ELEMENTS start tags before any is parsed.
    void countElements(std::string_view xml) const;
    TiledMap readDocument(const pugi::xml_document& doc, const pugi::xml_parse_result& result,
                          std::string_view xml);

    // Attribute readers: absent gives the fallback; anything present must be a proper number.
    long long intAttr(const pugi::xml_node& node, const char* name, long long fallback,
                      long long min, long long max) const;
    int sizeAttr(const pugi::xml_node& node, const char* name) const;
    double doubleAttr(const pugi::xml_node& node, const char* name, double fallback,
                      bool allowNegative) const;
    bool boolAttr(const pugi::xml_node& node, const char* name, bool fallback) const;
    uint32_t gidAttr(const pugi::xml_node& node) const;
    void checkSize(long long width, long long height, const std::string& what) const;

    void readProperties(const pugi::xml_node& node, TiledPropertySet& out) const;
    void readTileset(const pugi::xml_node& node, TiledMap& map);
    void readTilesetBody(const pugi::xml_node& node, TiledTileset& tileset);
    void readLayer(const pugi::xml_node& node, TiledMap& map, TiledLayer* parent, int depth);
    void readCommon(const pugi::xml_node& node, TiledLayer& layer) const;
    void readTileLayer(const pugi::xml_node& node, TiledTileLayer& layer);
    void readObjectLayer(const pugi::xml_node& node, TiledObjectLayer& layer);
    void readObject(const pugi::xml_node& node, TiledObject& object);
    // Reads what the element says over what the object holds already (its template's values).
    void readObjectFields(const pugi::xml_node& node, TiledObject& object);
    // The <object> of a template file (.tx), read once per file; fails naming the file.
    pugi::xml_node templateObject(const std::string& source, TiledObject& object);
    void readImageLayer(const pugi::xml_node& node, TiledImageLayer& layer) const;

    // Exactly width x height raw GIDs (flip bits still on) from a <data> or <chunk> element.
    std::vector<uint32_t> readCells(const pugi::xml_node& holder, Encoding encoding,
                                    TiledData::Compression compression, int width, int height);
    std::vector<uint32_t> readXmlCells(const pugi::xml_node& holder, size_t expected) const;
    std::vector<uint32_t> readCsvCells(std::string_view text, size_t expected) const;
    std::vector<uint32_t> readBase64Cells(std::string_view text, TiledData::Compression compression,
                                          size_t expected) const;
    [[noreturn]] void failCellCount(size_t found) const;
    void addCells(long long cells);
    // Counts one more of something the map may only hold so many of.
    void count(long long& counter, long long limit, const char* what) const;

    std::string file_;
    std::string baseDir_;
    // Where we are, for messages: the layer being read and a prefix such as "chunk at (0, 0): ".
    bool inLayer_ = false;
    std::string layer_;
    std::string context_;
    int expectedWidth_ = 0;
    int expectedHeight_ = 0;
    long long totalCells_ = 0;
    mutable long long layers_ = 0;
    long long tilesets_ = 0;
    // External tilesets already read, by file: a map naming one file many times reads it once.
    std::map<std::string, TiledTileset> tsxCache_;
    // Template files already read, by file, and how many.
    std::map<std::string, std::unique_ptr<pugi::xml_document>> templates_;
    long long templateFiles_ = 0;
    mutable long long objects_ = 0;
    mutable long long properties_ = 0;
};

}  // namespace flixel
