#include "StartupCheck.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "AssetPaths.h"
#include "LevelMap.h"
#include "MapRules.h"
#include "PlayState.h"
#include "flixel/FlxSprite.h"
#include "flixel/sound/FlxMp3Info.h"
#include "flixel/system/FlxAssets.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/tiled/TiledMap.h"
#include "platform/Image.h"
#include "velmoor/Crank.h"
#include "velmoor/Crown.h"
#include "velmoor/Enemy.h"
#include "velmoor/Painting.h"
#include "velmoor/Player.h"
#include "velmoor/Spawn.h"
#include "velmoor/Torch.h"
#include "velmoor/Tree.h"
#include "velmoor/WinPointer.h"

namespace {

using flixel::AssetError;
using flixel::FlxBitmapFrontEnd;

constexpr int TILE = MapRules::TILE_SIZE;
// Threads that check the files while this one waits.
constexpr size_t MAX_HELPERS = 6;

// Who cuts frames from which image, with the sizes the users themselves load it with. Images not
// listed are shown whole, so any size will do.
constexpr StartupCheck::FrameUse FRAME_USES[] = {
    {AssetPaths::player__png, velmoor::Player::FRAME_WIDTH, velmoor::Player::FRAME_HEIGHT},
    {AssetPaths::enemy__png, velmoor::Enemy::FRAME_WIDTH, velmoor::Enemy::FRAME_HEIGHT},
    {AssetPaths::crown__png, velmoor::Crown::FRAME_WIDTH, velmoor::Crown::FRAME_HEIGHT},
    {AssetPaths::crank__png, velmoor::Crank::FRAME_WIDTH, velmoor::Crank::FRAME_HEIGHT},
    {AssetPaths::horse__png, velmoor::Spawn::FRAME_WIDTH, velmoor::Spawn::FRAME_HEIGHT},
    {AssetPaths::painting__png, velmoor::Painting::FRAME_WIDTH, velmoor::Painting::FRAME_HEIGHT},
    {AssetPaths::torch__png, velmoor::Torch::FRAME_WIDTH, velmoor::Torch::FRAME_HEIGHT},
    {AssetPaths::tree__png, velmoor::Tree::FRAME_WIDTH, velmoor::Tree::FRAME_HEIGHT},
    {AssetPaths::win_arrow__png, velmoor::WinPointer::FRAME_WIDTH,
     velmoor::WinPointer::FRAME_HEIGHT},
    {AssetPaths::level1_tiles__png, TILE, TILE},
    {AssetPaths::level2_tiles__png, TILE, TILE},
    {AssetPaths::level3_tiles__png, TILE, TILE},
};

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

platform::Image decodeImage(const std::string& path, std::string_view data) {
    std::string why;
    std::optional<platform::Image> image = platform::Image::decode(data.data(), data.size(), &why);
    if (!image) {
        throw AssetError(path, "cannot decode image: " + why);
    }
    return std::move(*image);
}

// The image's size from its header, held against the frames its users cut from it.
void checkImageHeader(const std::string& path, std::string_view data) {
    std::string why;
    const std::optional<platform::Image::PngSize> size =
        platform::Image::probePng(data.data(), data.size(), &why);
    if (!size) {
        throw AssetError(path, "cannot decode image: " + why);
    }
    for (const StartupCheck::FrameUse& use : FRAME_USES) {
        if (use.image != path) {
            continue;
        }
        const std::string problem =
            flixel::FlxSprite::frameProblem(size->width, size->height, use.width, use.height);
        if (!problem.empty()) {
            throw AssetError(path, problem);
        }
    }
}

void probeMap(const std::string& path, std::string_view data) {
    const flixel::TiledMap::XmlProbe probe = flixel::TiledMap::probe(data);
    if (!probe.wellFormed) {
        throw AssetError(path, "line " + std::to_string(probe.line) + ": not well-formed XML (" +
                                   probe.description + ")");
    }
    if (probe.root != "map") {
        throw AssetError(
            path, "not a Tiled map (the root element is <" + probe.root + ">, expected <map>)");
    }
}

std::string readShipped(const std::string& path) {
    std::string why;
    if (!flixel::FlxAssets::exists(path)) {
        throw AssetError(path, "file not found");
    }
    std::optional<std::string> data = flixel::FlxAssets::readFile(path, &why);
    if (!data) {
        throw AssetError(path, why.empty() ? "cannot read file" : why);
    }
    if (data->empty()) {
        throw AssetError(path, "file is empty");
    }
    return std::move(*data);
}

// The maps the last check read, each with the file as it was then.
// The shipped levels the last check made ready, by map path.
std::map<std::string, std::shared_ptr<const LevelMap>>& keptLevels() {
    static std::map<std::string, std::shared_ptr<const LevelMap>> kept;
    return kept;
}

// Reads a map exactly as the level loader does. A file that is not a map at all gets the plainer
// message of the XML look.
std::shared_ptr<flixel::TiledMap> readMap(const std::string& path) {
    if (!flixel::FlxAssets::exists(path)) {
        throw AssetError(path, "file not found");
    }
    try {
        return std::make_shared<flixel::TiledMap>(path);
    } catch (const AssetError&) {
        probeMap(path, readShipped(path));
        throw;
    }
}

// One file of the check and what became of it.
struct Checked {
    std::string path;
    std::optional<platform::Image> image;   // an image, decoded
    std::shared_ptr<flixel::TiledMap> map;  // a map, read
    std::exception_ptr problem;             // the first thing wrong with it
};

// Checks one file of the catalogue, keeping what later reads would need.
void checkShipped(Checked& file) {
    try {
        if (endsWith(file.path, ".tmx")) {
            file.map = readMap(file.path);
            return;
        }
        const std::string data = readShipped(file.path);
        if (endsWith(file.path, ".png")) {
            checkImageHeader(file.path, data);
            file.image = decodeImage(file.path, data);
        } else {
            StartupCheck::checkData(file.path, data);
        }
    } catch (...) {
        file.problem = std::current_exception();
    }
}

// Checks `files` on a few threads; each result stays with its file, so what is reported does not
// depend on which thread finished first. This thread only waits for them: it goes on to open the
// window and drive the game, and keeps its own time for that. Where no thread can be had it does
// the work itself.
void checkAll(std::vector<Checked>& files) {
    // The costliest first (decoding a picture, then reading a map), the larger before the
    // smaller, so that the threads finish close together.
    auto cost = [&](const Checked& file) {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(flixel::FlxAssets::resolve(file.path), error);
        const uintmax_t weight = endsWith(file.path, ".png")   ? 64
                                 : endsWith(file.path, ".tmx") ? 8
                                                               : 1;
        return error ? 0 : bytes * weight;
    };
    std::vector<std::pair<uintmax_t, size_t>> order;
    for (size_t i = 0; i < files.size(); ++i) {
        order.emplace_back(cost(files[i]), i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t n = next++; n < order.size(); n = next++) {
            checkShipped(files[order[n].second]);
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min<size_t>({order.size(), cores, MAX_HELPERS});
    // Joined on the way out, however that is.
    struct Joined {
        std::vector<std::thread> threads;
        ~Joined() {
            for (std::thread& t : threads) {
                t.join();
            }
        }
    } joined;
    std::vector<std::thread>& threads = joined.threads;
    for (size_t t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had (a browser without them): fewer hands, same work
        }
    }
    if (threads.empty()) {
        work();
    }
}  // the threads are joined here

}  // namespace

std::span<const StartupCheck::FrameUse> StartupCheck::frameUses() {
    return FRAME_USES;
}

bool StartupCheck::isCatalogueOnly(std::string_view path) {
    static constexpr std::array<std::string_view, 4> UNUSED = {
        AssetPaths::arrow_fire__png, AssetPaths::curtain__png, AssetPaths::rack__png,
        AssetPaths::credits__txt};
    return std::find(UNUSED.begin(), UNUSED.end(), path) != UNUSED.end();
}

void StartupCheck::checkFile(const std::string& path) {
    if (!flixel::FlxAssets::exists(path)) {
        throw AssetError(path, "file not found");
    }
    std::string why;
    std::optional<std::string> data = flixel::FlxAssets::readFile(path, &why);
    if (!data) {
        throw AssetError(path, why.empty() ? "cannot read file" : why);
    }
    checkData(path, *data);
}

void StartupCheck::checkData(const std::string& path, std::string_view data) {
    if (data.empty()) {
        throw AssetError(path, "file is empty");
    }
    if (endsWith(path, ".png")) {
        checkImageHeader(path, data);
        (void)decodeImage(path, data);
    } else if (endsWith(path, ".tmx")) {
        probeMap(path, data);
    } else if (endsWith(path, ".mp3")) {
        std::string why;
        const std::optional<flixel::FlxMp3Info> info =
            flixel::FlxMp3Info::parse(data.data(), data.size(), &why);
        if (!info) {
            throw AssetError(path, "cannot decode sound: " + why);
        }
        // A file cut off part-way still plays its first part, but it is not the file shipped.
        if (info->truncated) {
            throw AssetError(path, "cannot decode sound: truncated: the MP3 stream ends early");
        }
    }
}

std::shared_ptr<const LevelMap> StartupCheck::checkedLevel(const std::string& path) {
    const auto kept = keptLevels().find(path);
    return kept == keptLevels().end() ? nullptr : kept->second;
}

void StartupCheck::run() {
    std::string why;
    if (!flixel::FlxAssets::registerManifest(&why)) {
        throw std::runtime_error(why);
    }
    keptLevels().clear();
    std::vector<Checked> files;
    for (const char* path : AssetPaths::allFiles) {
        if (!isCatalogueOnly(path)) {
            files.push_back(Checked{path, {}, {}, {}});
        }
    }
    checkAll(files);
    const auto& listed = flixel::FlxAssets::manifest();
    for (Checked& file : files) {
        if (file.problem) {
            std::rethrow_exception(file.problem);
        }
        const bool inManifest =
            std::any_of(listed.begin(), listed.end(),
                        [&](const flixel::AssetEntry& e) { return e.path == file.path; });
        if (!inManifest) {
            throw AssetError(file.path, "not listed in manifest/default.json");
        }
    }
    // Every file passed. Each level is made ready by the level loader from the map and tile
    // sheet read here, so a map that reads but cannot be played (a player with no area, too many
    // objects ...) is refused now with the loader's own line, and the level is not read again.
    auto checked = [&](const std::string& path) -> Checked& {
        return *std::find_if(files.begin(), files.end(),
                             [&](const Checked& file) { return file.path == path; });
    };
    std::map<std::string, std::shared_ptr<const LevelMap>> levels;
    for (int level = 1; level <= 3; ++level) {
        const PlayState::LevelFiles names = PlayState::levelFiles(level);
        Checked& map = checked(names.map);
        Checked& sheet = checked(names.sheet);
        // The level owns its sheet's pixels from here; the level loader keeps them for the
        // bitmap cache when the level is played.
        levels[names.map] = LevelMap::load(names.map, names.sheet, std::move(*map.map),
                                           std::exchange(sheet.image, std::nullopt));
    }
    for (Checked& file : files) {
        if (file.image) {
            FlxBitmapFrontEnd::keepDecoded(file.path, std::move(*file.image));
        }
    }
    keptLevels() = std::move(levels);
}
