#include "StartupCheck.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

#include "AssetPaths.h"
#include "flixel/system/FlxAssets.h"
#include "platform/Image.h"

namespace {

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Length in bytes of the MPEG audio frame whose 4-byte header starts at p, or 0 if the bytes
// are not a valid header.
size_t mpegFrameLength(const unsigned char* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) {
        return 0;
    }
    const int version = (p[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = (p[1] >> 1) & 3;    // 1: III, 2: II, 3: I, 0: reserved
    const int bitrateIndex = (p[2] >> 4) & 15;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
        return 0;
    }
    static constexpr int kBitrates[2][3][16] = {
        // MPEG-1: layer I, II, III
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
        // MPEG-2 and 2.5
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
    static constexpr int kRates[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const int v1 = version == 3 ? 0 : 1;
    const int layerRow = 3 - layer;  // 0: I, 1: II, 2: III
    const long bitrate = kBitrates[v1][layerRow][bitrateIndex] * 1000L;
    const long rate = kRates[version][rateIndex];
    if (layerRow == 0) {
        return static_cast<size_t>((12 * bitrate / rate + padding) * 4);
    }
    const long factor = (layerRow == 2 && v1 == 1) ? 72 : 144;
    return static_cast<size_t>(factor * bitrate / rate + padding);
}

void checkImage(const std::string& path, const std::string& data) {
    std::string why;
    if (!platform::Image::decode(data.data(), data.size(), &why)) {
        throw flixel::AssetError(path, "cannot decode image: " + why);
    }
}

void checkMap(const std::string& path, const std::string& data) {
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(data.data(), data.size());
    if (!result) {
        const auto offset = static_cast<size_t>(std::max<ptrdiff_t>(result.offset, 0));
        const long line =
            1 + std::count(data.begin(),
                           data.begin() + static_cast<ptrdiff_t>(std::min(offset, data.size())),
                           '\n');
        throw flixel::AssetError(path, "line " + std::to_string(line) + ": not well-formed XML (" +
                                           result.description() + ")");
    }
    const std::string root = doc.document_element().name();
    if (root != "map") {
        throw flixel::AssetError(
            path, "not a Tiled map (the root element is <" + root + ">, expected <map>)");
    }
}

}  // namespace

bool StartupCheck::isCatalogueOnly(std::string_view path) {
    static constexpr std::array<std::string_view, 4> kUnused = {
        AssetPaths::arrow_fire__png, AssetPaths::curtain__png, AssetPaths::rack__png,
        AssetPaths::credits__txt};
    return std::find(kUnused.begin(), kUnused.end(), path) != kUnused.end();
}

bool StartupCheck::looksLikeMp3(std::string_view data) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    size_t pos = 0;
    // An ID3v2 tag: "ID3", version, flags, then a 28-bit size in four 7-bit bytes.
    if (data.size() >= 10 && data.substr(0, 3) == "ID3") {
        const size_t size = (static_cast<size_t>(bytes[6] & 0x7F) << 21) |
                            (static_cast<size_t>(bytes[7] & 0x7F) << 14) |
                            (static_cast<size_t>(bytes[8] & 0x7F) << 7) |
                            static_cast<size_t>(bytes[9] & 0x7F);
        const bool footer = (bytes[5] & 0x10) != 0;
        pos = 10 + size + (footer ? 10 : 0);
    }
    // Encoders may pad before the first frame; a real header is confirmed by the next one.
    const size_t searchEnd = std::min(data.size(), pos + 65536);
    for (size_t i = pos; i + 4 <= searchEnd; ++i) {
        const size_t len = mpegFrameLength(bytes + i);
        if (len == 0) {
            continue;
        }
        const size_t next = i + len;
        if (next + 4 > data.size()) {
            return next <= data.size();  // a file of a single frame
        }
        if (mpegFrameLength(bytes + next) != 0) {
            return true;
        }
    }
    return false;
}

void StartupCheck::checkFile(const std::string& path) {
    std::string why;
    if (!flixel::FlxAssets::exists(path)) {
        throw flixel::AssetError(path, "file not found");
    }
    std::optional<std::string> data = flixel::FlxAssets::readFile(path, &why);
    if (!data) {
        throw flixel::AssetError(path, why.empty() ? "cannot read file" : why);
    }
    if (data->empty()) {
        throw flixel::AssetError(path, "file is empty");
    }
    if (endsWith(path, ".png")) {
        checkImage(path, *data);
    } else if (endsWith(path, ".tmx")) {
        checkMap(path, *data);
    } else if (endsWith(path, ".mp3")) {
        if (!looksLikeMp3(*data)) {
            throw flixel::AssetError(path, "not an MP3 file (no MPEG audio frames found)");
        }
    }
}

void StartupCheck::run() {
    std::string why;
    if (!flixel::FlxAssets::registerManifest(&why)) {
        throw std::runtime_error(why);
    }
    const auto& listed = flixel::FlxAssets::manifest();
    for (const char* path : AssetPaths::allFiles) {
        if (isCatalogueOnly(path)) {
            continue;
        }
        const bool inManifest =
            std::any_of(listed.begin(), listed.end(),
                        [&](const flixel::AssetEntry& e) { return e.path == path; });
        checkFile(path);
        if (!inManifest) {
            throw flixel::AssetError(path, "not listed in manifest/default.json");
        }
    }
}
