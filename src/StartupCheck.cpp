#include "StartupCheck.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <utility>

#include "AssetPaths.h"
#include "flixel/FlxG.h"
#include "flixel/sound/FlxMp3Info.h"
#include "flixel/system/FlxAssets.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/tiled/TiledMap.h"
#include "platform/Image.h"

namespace {

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

platform::Image checkImage(const std::string& path, std::string_view data) {
    std::string why;
    std::optional<platform::Image> image = platform::Image::decode(data.data(), data.size(), &why);
    if (!image) {
        throw flixel::AssetError(path, "cannot decode image: " + why);
    }
    return std::move(*image);
}

void checkMap(const std::string& path, std::string_view data) {
    const flixel::TiledMap::XmlProbe probe = flixel::TiledMap::probe(data);
    if (!probe.wellFormed) {
        throw flixel::AssetError(path, "line " + std::to_string(probe.line) +
                                           ": not well-formed XML (" + probe.description + ")");
    }
    if (probe.root != "map") {
        throw flixel::AssetError(
            path, "not a Tiled map (the root element is <" + probe.root + ">, expected <map>)");
    }
}

}  // namespace

bool StartupCheck::isCatalogueOnly(std::string_view path) {
    static constexpr std::array<std::string_view, 4> UNUSED = {
        AssetPaths::arrow_fire__png, AssetPaths::curtain__png, AssetPaths::rack__png,
        AssetPaths::credits__txt};
    return std::find(UNUSED.begin(), UNUSED.end(), path) != UNUSED.end();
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
    if (endsWith(path, ".png") && !data->empty()) {
        // Decoded once: the states take the picture from the bitmap cache instead of the file.
        flixel::FlxG::bitmap.keepDecoded(path, checkImage(path, *data));
        return;
    }
    checkData(path, *data);
}

void StartupCheck::checkData(const std::string& path, std::string_view data) {
    if (data.empty()) {
        throw flixel::AssetError(path, "file is empty");
    }
    if (endsWith(path, ".png")) {
        (void)checkImage(path, data);
    } else if (endsWith(path, ".tmx")) {
        checkMap(path, data);
    } else if (endsWith(path, ".mp3")) {
        std::string why;
        const std::optional<flixel::FlxMp3Info> info =
            flixel::FlxMp3Info::parse(data.data(), data.size(), &why);
        if (!info) {
            throw flixel::AssetError(path, "cannot decode sound: " + why);
        }
        // A file cut off part-way still plays its first part, but it is not the file shipped.
        if (info->truncated) {
            throw flixel::AssetError(path,
                                     "cannot decode sound: truncated: the MP3 stream ends early");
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
