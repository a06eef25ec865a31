#include "game/run/StartupCheck.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/sound/FlxMp3Info.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxAssets.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/tiled/TiledMap.h"
#include "game/entities/Crank.h"
#include "game/entities/Crown.h"
#include "game/entities/Enemy.h"
#include "game/entities/Painting.h"
#include "game/entities/Player.h"
#include "game/entities/Spawn.h"
#include "game/entities/Torch.h"
#include "game/entities/Tree.h"
#include "game/entities/WinPointer.h"
#include "game/level/LevelMap.h"
#include "game/level/Levels.h"
#include "game/level/MapRules.h"
#include "game/run/AssetPaths.h"
#include "game/screens/PlayState.h"
#include "platform/Audio.h"
#include "platform/Browser.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Window.h"

namespace {

using flixel::AssetError;
using flixel::FlxBitmapFrontEnd;

constexpr int TILE = MapRules::TILE_SIZE;
// Threads that check the files while this one waits.
constexpr size_t MAX_HELPERS = 6;

// The entities that cut frames from a picture, each with the sheet it declares and loads.
constexpr velmoor::Sheet ENTITY_SHEETS[] = {
    velmoor::Player::SHEET, velmoor::Enemy::SHEET, velmoor::Crown::SHEET,
    velmoor::Crank::SHEET,  velmoor::Spawn::SHEET, velmoor::Painting::SHEET,
    velmoor::Torch::SHEET,  velmoor::Tree::SHEET,  velmoor::WinPointer::SHEET,
};

// Who cuts frames from which image, with the sizes the users themselves load it with: the
// entities' sheets and the shipped levels' tile sheets. Images not listed are shown whole, so
// any size will do.
constexpr auto FRAME_USES = [] {
    std::array<StartupCheck::FrameUse, std::size(ENTITY_SHEETS) + Levels::SHIPPED.size()> uses{};
    size_t i = 0;
    for (const velmoor::Sheet& sheet : ENTITY_SHEETS) {
        uses[i++] = {sheet.image, sheet.frameWidth, sheet.frameHeight};
    }
    for (const ShippedLevel& level : Levels::SHIPPED) {
        uses[i++] = {level.sheet, TILE, TILE};
    }
    return uses;
}();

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
    bool done = false;                      // checked (under Check::mutex while threads run)
    bool handedOver = false;                // its picture is in the bitmap cache's store already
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

// The check under way: its files, in the catalogue's order, checked on a few threads while this
// one goes on making the game ready. Each result stays with its file, so what is reported does
// not depend on which thread finished first.
struct Check {
    std::vector<Checked> files;
    // Indices into files, the costliest first (decoding a picture, then reading a map), the
    // larger before the smaller, so that the threads finish close together.
    std::vector<size_t> order;
    // Who checks which file: a thread takes the next unclaimed one in order; this thread claims
    // one it needs at once and checks it itself.
    std::unique_ptr<std::atomic<bool>[]> claimed;
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable checked;
    std::vector<std::thread> threads;  // (under mutex until helpersStarted)
    std::thread music;                 // opens the sound device, then decodes music ahead
    std::vector<std::string> musicFiles;
    // In a window the threads start once the window's subsystems are up: the music thread opens
    // the sound device meanwhile and then starts the helpers (under mutex).
    bool awaitingWindow = false;
    bool helpersStarted = false;
    // The music thread decodes once the game's first picture is shown; told to go on without a
    // picture (the game ended first), it decodes nothing.
    std::promise<void> shown;
    bool shownSaid = false;
    std::atomic<bool> decodeMusic{true};
    bool settled = true;  // no check under way (or its verdict is in)
    std::exception_ptr verdict;

    bool claim(size_t i) { return !claimed[i].exchange(true); }
    void finish(Checked& file) {
        checkShipped(file);
        const std::lock_guard<std::mutex> lock(mutex);
        file.done = true;
        checked.notify_all();
    }
    void work() {
        for (size_t n = next++; n < order.size(); n = next++) {
            if (claim(order[n])) {
                finish(files[order[n]]);
            }
        }
    }
    // A few threads that check the files; none to be had, and this thread checks them all, now.
    void startHelpers() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const size_t helpers = std::min<size_t>({order.size(), cores, MAX_HELPERS});
        std::vector<std::thread> started;
        for (size_t t = 0; t < helpers; ++t) {
            try {
                started.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;  // no more threads to be had (a browser without them): fewer hands
            }
        }
        if (started.empty()) {
            work();
        }
        const std::lock_guard<std::mutex> lock(mutex);
        threads = std::move(started);
        helpersStarted = true;
        checked.notify_all();
    }
    // The music is not checked ahead after all: the sound waits for it no longer.
    void forgetMusic() {
        for (const std::string& file : musicFiles) {
            platform::Audio::checkMusic(file);  // (the device is not open: only forgotten)
        }
        musicFiles.clear();
    }
    void join() {
        if (awaitingWindow) {
            awaitingWindow = false;
            if (music.joinable()) {
                std::unique_lock<std::mutex> lock(mutex);
                checked.wait(lock, [this] { return helpersStarted; });
            } else {
                // No window was made (no display): nothing was started, and this thread checks.
                platform::Window::whenSubsystemsReady = nullptr;
                forgetMusic();
                work();
            }
        }
        for (std::thread& t : threads) {
            t.join();
        }
        threads.clear();
    }
    void pictureShown() {
        if (!shownSaid) {
            shownSaid = true;
            shown.set_value();
        }
    }
    // The music thread too: still waiting for the first picture, it is told to decode nothing.
    void joinAll() {
        join();
        if (music.joinable()) {
            if (!shownSaid) {
                decodeMusic = false;
                pictureShown();
            }
            music.join();
        }
    }
    ~Check() { joinAll(); }
};

Check& current() {
    static Check check;
    return check;
}

// Opens the sound device, then starts the check's helpers: opening it may start a helper
// process (the session bus's, or the sound server's), and a child forked while other threads
// are busy in the allocator can be left hanging before it runs its program, and the game with
// it. Then, once the game's first picture is shown, decodes the given music files ahead for the
// sound system, one after another: the picture does not wait for the music, and the window is
// made while nothing else writes to standard error (the decoder's complaints are caught there).
void decodeMusic(Check& check, const std::vector<std::string>& files,
                 const std::shared_future<void>& shown) {
    flixel::FlxG::sound.openDeviceQuietly();
    check.startHelpers();
    shown.wait();
    for (const std::string& file : files) {
        if (check.decodeMusic) {
            // (the device closed or missing: no decode, and the file is no longer waited for)
            platform::Audio::checkMusic(file);
        }
    }
    // (otherwise the game tries again, and says why)
    platform::Audio::leaveThread();
}

// Called by the window once SDL's video subsystems are up (so the session bus is reached, and
// its helper process forked, while this is the only thread): the sound device is opened on a
// thread of its own while the window and its renderer are made.
void startMusic(Check& check) {
    try {
        check.music = std::thread(decodeMusic, std::ref(check), check.musicFiles,
                                  check.shown.get_future().share());
    } catch (const std::system_error&) {
        // no thread to spare: the music is decoded when it is first played, as without
        check.awaitingWindow = false;
        check.forgetMusic();
        check.startHelpers();
    }
}

void startChecking(Check& check, const std::vector<std::string>& music) {
    auto cost = [&](const Checked& file) {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(flixel::FlxAssets::resolve(file.path), error);
        const uintmax_t weight = endsWith(file.path, ".png")   ? 64
                                 : endsWith(file.path, ".tmx") ? 8
                                                               : 1;
        return error ? 0 : bytes * weight;
    };
    std::vector<std::pair<uintmax_t, size_t>> costs;
    for (size_t i = 0; i < check.files.size(); ++i) {
        costs.emplace_back(cost(check.files[i]), i);
    }
    std::stable_sort(costs.begin(), costs.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    check.order.clear();
    for (const auto& c : costs) {
        check.order.push_back(c.second);
    }
    check.claimed = std::make_unique<std::atomic<bool>[]>(check.files.size());
    check.next = 0;
    check.helpersStarted = false;
    check.threads.clear();
    if (music.empty()) {
        check.startHelpers();
        return;
    }
    check.shown = std::promise<void>();
    check.shownSaid = false;
    check.decodeMusic = true;
    // The files' places found here: the thread reads nothing of the game's.
    check.musicFiles.clear();
    for (const std::string& path : music) {
        check.musicFiles.push_back(flixel::FlxAssets::resolve(path));
        platform::Audio::expectMusic(check.musicFiles.back());
    }
    check.awaitingWindow = true;
    platform::Window::whenSubsystemsReady = [&check] { startMusic(check); };
}

// The verdict on a finished check: throws the problem of the first file in the catalogue's order
// that has one. Otherwise each level is made ready by the level loader from the map and tile
// sheet read here, so a map that reads but cannot be played (a player with no area, too many
// objects ...) is refused now with the loader's own line, and the level is not read again; the
// pictures go to the bitmap cache's store.
void keepResults(std::vector<Checked>& files) {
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
    auto checked = [&](const std::string& path) -> Checked& {
        return *std::find_if(files.begin(), files.end(),
                             [&](const Checked& file) { return file.path == path; });
    };
    std::map<std::string, std::shared_ptr<const LevelMap>> levels;
    for (const ShippedLevel& level : Levels::SHIPPED) {
        Checked& map = checked(level.map);
        Checked& sheet = checked(level.sheet);
        // The level owns its sheet's pixels from here (shared with the bitmap cache's copy when
        // the cache took one already); the level loader keeps them for the bitmap cache when
        // the level is played.
        levels[level.map] = LevelMap::load(level.map, level.sheet, std::move(*map.map),
                                           std::exchange(sheet.image, std::nullopt));
    }
    for (Checked& file : files) {
        if (file.image && !file.handedOver) {
            FlxBitmapFrontEnd::keepDecoded(file.path, std::move(*file.image));
        }
    }
    keptLevels() = std::move(levels);
}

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
    if (!current().settled) {
        settle();
    }
    const auto kept = keptLevels().find(path);
    return kept == keptLevels().end() ? nullptr : kept->second;
}

void StartupCheck::run() {
    start();
    settle();
}

void StartupCheck::start(const std::vector<std::string>& musicAhead) {
    Check& check = current();
    check.joinAll();
    std::string why;
    if (!flixel::FlxAssets::registerManifest(&why)) {
        throw std::runtime_error(why);
    }
    keptLevels().clear();
    check.files.clear();
    for (const char* path : AssetPaths::allFiles) {
        // A page fetches the music after the game has started; the sound checks it on arrival.
        if (!isCatalogueOnly(path) && platform::lateFile(path) == platform::LateFile::Here) {
            check.files.push_back(Checked{path, {}, {}, {}, false, false});
        }
    }
    check.verdict = nullptr;
    check.settled = false;
    // What is said meanwhile waits for the verdict: a broken file is the one line said.
    platform::holdMessages();
    FlxBitmapFrontEnd::awaitDecoded = [](const std::string& path) { awaitImage(path); };
    startChecking(check, musicAhead);
}

void StartupCheck::awaitImage(const std::string& path) {
    Check& check = current();
    if (check.settled) {
        return;
    }
    const auto found = std::find_if(check.files.begin(), check.files.end(),
                                    [&](const Checked& file) { return file.path == path; });
    if (found == check.files.end() || found->handedOver) {
        return;
    }
    Checked& file = *found;
    if (check.claim(static_cast<size_t>(found - check.files.begin()))) {
        check.finish(file);  // not begun yet: sooner checked here than waited for
    } else {
        std::unique_lock<std::mutex> lock(check.mutex);
        check.checked.wait(lock, [&] { return file.done; });
    }
    if (file.problem) {
        settle();  // reports the first problem in the catalogue's order, which may be another's
    }
    if (file.image) {
        FlxBitmapFrontEnd::keepDecoded(file.path, *file.image);
        file.handedOver = true;
    }
}

void StartupCheck::finish() {
    current().joinAll();
}

void StartupCheck::pictureShown() {
    Check& check = current();
    if (check.music.joinable()) {
        check.pictureShown();
    }
}

void StartupCheck::settle() {
    Check& check = current();
    if (check.settled) {
        if (check.verdict) {
            std::rethrow_exception(check.verdict);
        }
        return;
    }
    check.join();
    check.settled = true;
    FlxBitmapFrontEnd::awaitDecoded = nullptr;
    try {
        keepResults(check.files);
    } catch (...) {
        check.verdict = std::current_exception();
    }
    check.files.clear();
    // A broken file is all that is said; otherwise what was held back is said now, in order.
    platform::releaseMessages(!check.verdict);
    if (check.verdict) {
        std::rethrow_exception(check.verdict);
    }
}
