// The sprite world under load: N animated sprites moving and colliding with a tilemap, updated
// and drawn offscreen, against the same N quads moved the same way and drawn with SDL_RenderCopy
// straight into an SDL software renderer of the same size, the two taking turns in rounds. Also
// the update alone, and the group-against-group broad phase, to show that costs grow linearly
// with N.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxObject.h"
#include "flixel/FlxSprite.h"
#include "flixel/group/FlxGroup.h"
#include "flixel/math/FlxRandom.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/system/FlxGraphic.h"
#include "flixel/tile/FlxTilemap.h"
#include "platform/Image.h"
#include "platform/Renderer.h"

namespace {

constexpr double DT = 1.0 / 60.0;
constexpr int W = 640;
constexpr int H = 480;
constexpr int COLS = W / 16;
constexpr int ROWS = H / 16;

// The framework's globals for one benchmark run, put back afterwards.
class World {
  public:
    World() {
        std::string error;
        renderer_ = platform::Renderer::createOffscreen(W, H, &error);
        flixel::FlxG::renderer = renderer_.get();
        camera_ = std::make_unique<flixel::FlxCamera>(0, 0, W, H);
        flixel::FlxG::camera = camera_.get();
        flixel::FlxG::worldBounds = flixel::FlxRect(0, 0, W, H);
        flixel::FlxG::elapsed = DT;
        // A 4-frame 8 x 8 strip for the sprites, a 2-tile sheet for the room.
        platform::Image strip(32, 8, true, 0);
        for (int f = 0; f < 4; ++f) {
            strip.fillRect(f * 8, 0, 8, 8, 0xFF404040u + static_cast<uint32_t>(f) * 0x00303030u);
        }
        flixel::FlxG::bitmap.add(strip, false, "bench/strip.png");
        // The same strip with see-through corners, as most of the game's sprites have: blended.
        for (int f = 0; f < 4; ++f) {
            for (const auto& [x, y] : {std::pair{0, 0}, {7, 0}, {0, 7}, {7, 7}}) {
                strip.setPixel(f * 8 + x, y, 0x40FFFFFFu);
            }
        }
        flixel::FlxG::bitmap.add(strip, false, "bench/strip_blended.png");
        platform::Image tiles(32, 16, true, 0xFF886644);
        flixel::FlxG::bitmap.add(tiles, false, "bench/tiles.png");
    }
    ~World() {
        flixel::FlxG::bitmap.clearAll();
        flixel::FlxG::camera = nullptr;
        flixel::FlxG::renderer = nullptr;
    }
    bool ok() const { return renderer_ != nullptr; }
    platform::Renderer& renderer() { return *renderer_; }

    // A room: solid border, a few pillars.
    static std::vector<int> room() {
        std::vector<int> v(COLS * ROWS, 0);
        for (int r = 0; r < ROWS; ++r) {
            for (int c = 0; c < COLS; ++c) {
                const bool border = r == 0 || c == 0 || r == ROWS - 1 || c == COLS - 1;
                const bool pillar = (c % 8 == 4) && (r % 10 >= 4 && r % 10 <= 6);
                v[static_cast<size_t>(r * COLS + c)] = border || pillar ? 1 : 0;
            }
        }
        return v;
    }

  private:
    std::unique_ptr<platform::Renderer> renderer_;
    std::unique_ptr<flixel::FlxCamera> camera_;
};

struct Start {
    double x, y, vx, vy;
};

std::vector<Start> starts(int n, uint64_t seed) {
    flixel::FlxRandom random(seed);
    std::vector<Start> out;
    for (int i = 0; i < n; ++i) {
        out.push_back({random.floating(20, W - 30), random.floating(20, H - 30),
                       random.floating(-120, 120), random.floating(-120, 120)});
    }
    return out;
}

// The framework scene: sprites in a group, the room as a tilemap.
struct Scene {
    flixel::FlxTilemap map;
    flixel::FlxTypedGroup<flixel::FlxSprite> group;
    std::vector<std::unique_ptr<flixel::FlxSprite>> owned;

    Scene(int n, const char* stripKey) {
        map.loadMapFromArray(World::room(), COLS, ROWS, "bench/tiles.png", 16, 16,
                             flixel::FlxTilemapAutoTiling::OFF, 1, 1, 1);
        for (const Start& s : starts(n, 7)) {
            auto sprite = std::make_unique<flixel::FlxSprite>(s.x, s.y);
            sprite->loadGraphic(stripKey, true, 8, 8);
            sprite->animation.add("spin", {0, 1, 2, 3}, 10, true);
            sprite->animation.play("spin");
            sprite->velocity.set(s.vx, s.vy);
            sprite->elasticity = 1;  // bounce off the walls, keep moving
            group.add(sprite.get());
            owned.push_back(std::move(sprite));
        }
    }
    void update() {
        group.update(DT);
        flixel::FlxG::collide(&group, &map);
    }
    void draw(platform::Renderer& r) {
        r.clear(0xFF000000);
        map.draw();
        group.draw();
    }
};

// The same work without the framework: move N boxes, bounce them off the room's walls, step an
// animation counter, and draw the room's tiles and the boxes as quads.
struct BareScene {
    std::vector<Start> boxes;
    std::vector<int> tiles = World::room();
    std::vector<int> frame;
    std::vector<double> timer;
    platform::Texture* strip = nullptr;
    platform::Texture* sheet = nullptr;

    BareScene(int n, const char* stripKey)
        : boxes(starts(n, 7)), frame(static_cast<size_t>(n), 0), timer(static_cast<size_t>(n), 0) {
        strip = flixel::FlxG::bitmap.get(stripKey)->texture();
        sheet = flixel::FlxG::bitmap.get("bench/tiles.png")->texture();
    }
    bool solid(double px, double py) const {
        const int c = static_cast<int>(px) / 16;
        const int r = static_cast<int>(py) / 16;
        return c < 0 || r < 0 || c >= COLS || r >= ROWS ||
               tiles[static_cast<size_t>(r * COLS + c)] != 0;
    }
    void update() {
        for (size_t i = 0; i < boxes.size(); ++i) {
            Start& b = boxes[i];
            const double nx = b.x + b.vx * DT;
            if (solid(nx, b.y) || solid(nx + 8, b.y) || solid(nx, b.y + 8) ||
                solid(nx + 8, b.y + 8)) {
                b.vx = -b.vx;
            } else {
                b.x = nx;
            }
            const double ny = b.y + b.vy * DT;
            if (solid(b.x, ny) || solid(b.x + 8, ny) || solid(b.x, ny + 8) ||
                solid(b.x + 8, ny + 8)) {
                b.vy = -b.vy;
            } else {
                b.y = ny;
            }
            timer[i] += DT;
            if (timer[i] >= 0.1) {
                timer[i] -= 0.1;
                frame[i] = (frame[i] + 1) % 4;
            }
        }
    }
    void draw(platform::Renderer& r) {
        r.clear(0xFF000000);
        platform::DrawQuad q;
        q.srcW = q.srcH = 16;
        q.dstW = q.dstH = 16;
        for (int row = 0; row < ROWS; ++row) {
            for (int c = 0; c < COLS; ++c) {
                if (tiles[static_cast<size_t>(row * COLS + c)] != 0) {
                    q.dstX = static_cast<float>(c * 16);
                    q.dstY = static_cast<float>(row * 16);
                    r.draw(*sheet, q);
                }
            }
        }
        q.srcW = q.srcH = 8;
        q.dstW = q.dstH = 8;
        for (size_t i = 0; i < boxes.size(); ++i) {
            q.srcX = frame[i] * 8;
            q.dstX = static_cast<float>(static_cast<int>(boxes[i].x + 0.5));
            q.dstY = static_cast<float>(static_cast<int>(boxes[i].y + 0.5));
            r.draw(*strip, q);
        }
    }
};

// SDL alone: a software renderer on a W x H surface with the two pictures uploaded as textures.
class RawSdl {
  public:
    explicit RawSdl(const char* stripKey) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ != nullptr ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (renderer_ != nullptr) {
            strip_ = upload(flixel::FlxG::bitmap.get(stripKey)->bitmap());
            sheet_ = upload(flixel::FlxG::bitmap.get("bench/tiles.png")->bitmap());
        }
    }
    ~RawSdl() {
        for (SDL_Texture* t : {strip_, sheet_}) {
            if (t != nullptr) {
                SDL_DestroyTexture(t);
            }
        }
        if (renderer_ != nullptr) {
            SDL_DestroyRenderer(renderer_);
        }
        if (surface_ != nullptr) {
            SDL_FreeSurface(surface_);
        }
    }
    RawSdl(const RawSdl&) = delete;
    RawSdl& operator=(const RawSdl&) = delete;
    bool ok() const { return strip_ != nullptr && sheet_ != nullptr; }

    // The bare scene's quads, each one SDL_RenderCopy.
    void draw(const BareScene& scene) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_Rect src{0, 0, 16, 16};
        SDL_Rect dst{0, 0, 16, 16};
        for (int row = 0; row < ROWS; ++row) {
            for (int c = 0; c < COLS; ++c) {
                if (scene.tiles[static_cast<size_t>(row * COLS + c)] != 0) {
                    dst.x = c * 16;
                    dst.y = row * 16;
                    SDL_RenderCopy(renderer_, sheet_, &src, &dst);
                }
            }
        }
        src.w = src.h = dst.w = dst.h = 8;
        for (size_t i = 0; i < scene.boxes.size(); ++i) {
            src.x = scene.frame[i] * 8;
            dst.x = static_cast<int>(scene.boxes[i].x + 0.5);
            dst.y = static_cast<int>(scene.boxes[i].y + 0.5);
            SDL_RenderCopy(renderer_, strip_, &src, &dst);
        }
        SDL_RenderFlush(renderer_);
    }

  private:
    SDL_Texture* upload(const platform::Image& image) {
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, image.width(), image.height());
        if (t != nullptr) {
            SDL_UpdateTexture(t, nullptr, image.data(), image.width() * 4);
            // A picture without a see-through pixel is copied: blending it would only be slower.
            bool opaque = true;
            for (int y = 0; y < image.height() && opaque; ++y) {
                for (int x = 0; x < image.width() && opaque; ++x) {
                    opaque = (image.getPixel(x, y) >> 24) == 0xFFu;
                }
            }
            SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        }
        return t;
    }
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* strip_ = nullptr;
    SDL_Texture* sheet_ = nullptr;
};

template <typename F>
double msPerFrame(int frames, F&& frame) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        frame();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count() /
           frames;
}

// A whole frame, update and draw, against the bare loop's, in alternating rounds; the figures
// are the medians of the rounds.
void BM_SpritesFrame(benchmark::State& state) {
    World world;
    if (!world.ok()) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    // The second argument: 0 for the opaque strip (copied on both sides), 1 for the one with
    // see-through corners (blended on both sides).
    const char* stripKey = state.range(1) != 0 ? "bench/strip_blended.png" : "bench/strip.png";
    RawSdl raw(stripKey);
    if (!raw.ok()) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    const int framesPerRound = std::max(3, 200000 / n);
    BareScene bare(n, stripKey);
    Scene scene(n, stripKey);
    auto bareFrame = [&] {
        bare.update();
        raw.draw(bare);
    };
    auto sceneFrame = [&] {
        scene.update();
        scene.draw(world.renderer());
    };
    for (int i = 0; i < 5; ++i) {  // warm up: textures, caches
        bareFrame();
        sceneFrame();
    }
    std::vector<double> ours;
    std::vector<double> bares;
    for (auto _ : state) {
        ours.push_back(msPerFrame(framesPerRound, sceneFrame));
        state.PauseTiming();
        bares.push_back(msPerFrame(framesPerRound, bareFrame));
        state.ResumeTiming();
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double ms = median(ours);
    const double bareMs = median(bares);
    state.counters["ms_per_frame"] = ms;
    state.counters["bare_ms_per_frame"] = bareMs;
    state.counters["ratio_to_bare"] = bareMs > 0 ? ms / bareMs : 0;
}
BENCHMARK(BM_SpritesFrame)
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}})
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

// The update alone (motion, animation, collision with the map): the cost per sprite should stay
// flat as N grows.
void BM_SpritesUpdate(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    Scene scene(n, "bench/strip.png");
    BareScene bare(n, "bench/strip.png");
    const double bareMs = msPerFrame(30, [&] { bare.update(); });
    for (auto _ : state) {
        scene.update();
    }
    state.counters["ns_per_sprite"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    state.counters["bare_ms"] = bareMs;
}
BENCHMARK(BM_SpritesUpdate)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);

// Drawing N sprites that are all off screen (the camera looks elsewhere) against a bare loop that
// only tests each one's box against the view, taking turns: what an object wholly off screen
// costs in draw, beside the group's walk over it.
void BM_SpritesOffScreenDraw(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    Scene scene(n, "bench/strip.png");
    flixel::FlxG::camera->scroll.set(5000, 5000);
    std::vector<Start> boxes = starts(n, 7);
    int shown = 0;
    auto bareFrame = [&] {
        const double vx = 5000, vy = 5000;
        for (const Start& b : boxes) {
            shown += b.x + 8 > vx && b.x < vx + W && b.y + 8 > vy && b.y < vy + H ? 1 : 0;
        }
        benchmark::DoNotOptimize(shown);
    };
    auto sceneFrame = [&] { scene.group.draw(); };
    const int frames = std::max(3, 2000000 / n);
    std::vector<double> ours;
    std::vector<double> bares;
    const uint64_t placedBefore = flixel::FlxSprite::placedSoFar();
    for (auto _ : state) {
        ours.push_back(msPerFrame(frames, sceneFrame));
        state.PauseTiming();
        bares.push_back(msPerFrame(frames, bareFrame));
        state.ResumeTiming();
    }
    std::sort(ours.begin(), ours.end());
    std::sort(bares.begin(), bares.end());
    const double ms = ours[ours.size() / 2];
    const double bareMs = bares[bares.size() / 2];
    state.counters["ns_per_sprite"] = ms * 1e6 / n;
    state.counters["bare_ns_per_sprite"] = bareMs * 1e6 / n;
    state.counters["ratio_to_bare"] = bareMs > 0 ? ms / bareMs : 0;
    state.counters["placed"] = static_cast<double>(flixel::FlxSprite::placedSoFar() - placedBefore);
}
BENCHMARK(BM_SpritesOffScreenDraw)->Arg(10000)->Iterations(9)->Unit(benchmark::kMillisecond);

// N objects against N objects at constant density: the grid keeps this near linear in N, where
// testing every pair would grow with N squared.
void BM_GroupOverlap(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const double side = 40.0 * std::sqrt(static_cast<double>(n));
    const flixel::FlxRect saved = flixel::FlxG::worldBounds;
    flixel::FlxG::worldBounds = flixel::FlxRect(0, 0, side, side);
    flixel::FlxRandom random(3);
    std::vector<std::unique_ptr<flixel::FlxObject>> owned;
    flixel::FlxTypedGroup<flixel::FlxObject> a, b;
    for (int i = 0; i < 2 * n; ++i) {
        owned.push_back(std::make_unique<flixel::FlxObject>(random.floating(0, side),
                                                            random.floating(0, side), 14, 14));
        (i < n ? a : b).add(owned.back().get());
    }
    long hits = 0;
    for (auto _ : state) {
        flixel::FlxG::overlap(&a, &b, [&](flixel::FlxObject*, flixel::FlxObject*) { ++hits; });
    }
    benchmark::DoNotOptimize(hits);
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    flixel::FlxG::worldBounds = saved;
}
BENCHMARK(BM_GroupOverlap)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
