// Heap allocations per frame, headless: on the title menu, standing still in each level, and
// through the busiest second of level 3's winning run. Our own code's allocations are counted in
// the global operator new (the game, the framework and the standard library they use); SDL's in
// the memory functions SDL is given, so the two are reported apart. Prints a table; never fails.
#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "BenchSupport.h"
#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gOurs{0};
std::atomic<long> gSdl{0};

void* countedNew(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) {
        gOurs.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* countedAlignedNew(std::size_t size, std::align_val_t align) {
    if (gCounting.load(std::memory_order_relaxed)) {
        gOurs.fetch_add(1, std::memory_order_relaxed);
    }
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) {
        return p;
    }
    throw std::bad_alloc();
}

SDL_malloc_func gSdlMalloc = nullptr;
SDL_calloc_func gSdlCalloc = nullptr;
SDL_realloc_func gSdlRealloc = nullptr;
SDL_free_func gSdlFree = nullptr;

void noteSdl() {
    if (gCounting.load(std::memory_order_relaxed)) {
        gSdl.fetch_add(1, std::memory_order_relaxed);
    }
}
void* SDLCALL sdlMalloc(size_t size) {
    noteSdl();
    return gSdlMalloc(size);
}
void* SDLCALL sdlCalloc(size_t n, size_t size) {
    noteSdl();
    return gSdlCalloc(n, size);
}
void* SDLCALL sdlRealloc(void* p, size_t size) {
    if (p == nullptr) {
        noteSdl();
    }
    return gSdlRealloc(p, size);
}
void SDLCALL sdlFree(void* p) {
    gSdlFree(p);
}

struct Counts {
    long ours = 0;
    long sdl = 0;
};

// Allocations made while `work` runs.
template <typename F>
Counts count(F&& work) {
    gOurs = 0;
    gSdl = 0;
    gCounting = true;
    work();
    gCounting = false;
    return Counts{gOurs.load(), gSdl.load()};
}

constexpr int FRAMES = 600;

void printRow(const char* scene, int frames, Counts update, Counts draw) {
    const double n = frames;
    std::printf("%-34s %10.3f %10.3f %10.3f %10.3f\n", scene, update.ours / n, draw.ours / n,
                update.sdl / n, draw.sdl / n);
}

// Steps and draws `frames` frames, counting update and draw apart.
void measure(flixel::FlxGame& game, const char* scene, int frames) {
    Counts update;
    Counts draw;
    for (int i = 0; i < frames; ++i) {
        const Counts u = count([&] { game.step(); });
        const Counts d = count([&] { game.draw(); });
        update.ours += u.ours;
        update.sdl += u.sdl;
        draw.ours += d.ours;
        draw.sdl += d.sdl;
    }
    printRow(scene, frames, update, draw);
}

// The real game started headless on the built data at `level` (0 = the title menu), left alone
// past its first frames.
void standingIn(const char* scene, int level, const std::string& recordsFile = "") {
    BenchSupport::Replay run("", level, 1, recordsFile);
    if (!run.error().empty()) {
        std::printf("%-34s cannot start: %s\n", scene, run.error().c_str());
        return;
    }
    BenchSupport::warmUp(run.game(), 120);
    measure(run.game(), scene, FRAMES);
}

}  // namespace

void* operator new(std::size_t size) {
    return countedNew(size);
}
void* operator new[](std::size_t size) {
    return countedNew(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedNew(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedNew(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return countedAlignedNew(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return countedAlignedNew(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

int main() {
    // Before SDL allocates anything, so that every block it frees went through these.
    SDL_GetOriginalMemoryFunctions(&gSdlMalloc, &gSdlCalloc, &gSdlRealloc, &gSdlFree);
    SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, sdlFree);

    std::printf("heap allocations per frame, %d frames after warm-up (headless)\n", FRAMES);
    std::printf("%-34s %10s %10s %10s %10s\n", "scene", "ours:upd", "ours:draw", "SDL:upd",
                "SDL:draw");
    standingIn("title menu", 0);
    for (int level = 1; level <= 3; ++level) {
        const std::string name = "standing in level " + std::to_string(level);
        standingIn(name.c_str(), level);
    }
    // As a windowed game plays: records kept, so the attempt records its path (a file that is
    // not there yet, and is not written: there is no win).
    const std::string records = (std::filesystem::temp_directory_path() /
                                 ("korvessa-bench-records-" + std::to_string(getpid()) + ".txt"))
                                    .string();
    standingIn("level 1, records kept", 1, records);
    {
        BenchSupport::Replay run("level3_win.txt", 3);
        if (!run.error().empty()) {
            std::printf("level 3 replay: %s\n", run.error().c_str());
            return 0;
        }
        run.runTo(BenchSupport::BUSIEST_SECOND_START);
        measure(run.game(), "level 3 run, its busiest second", 60);
    }
    return 0;
}
