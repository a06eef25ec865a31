// The yardsticks the game is measured against: what the least a program built straight on SDL
// does for the same job.
//
//   bare_sdl startup PICTURE.png        inits video, makes a 640 x 480 software renderer, loads one
//                                        PNG, draws and presents it, and exits
//   bare_sdl loop PICTURE.png SECONDS    a 640 x 480 window that draws the picture full screen 60
//                                        times a second, sleeping with SDL_Delay between frames
//   bare_sdl window PICTURE.png          opens a 640 x 480 window with a (GL when there is one)
//                                        renderer, loads one PNG, shows it once and quits
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Returns 1 for the caller to pass on as the exit code. SDL_GetError gives the latest message, so
// call this before any other SDL call can replace it.
int fail(const char* what) {
    std::fprintf(stderr, "bare_sdl: %s: %s\n", what, SDL_GetError());
    return 1;
}

int startup(const char* picture) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return fail("SDL_Init");
    }
    // The renderer draws into this plain surface, so startup needs no window.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    // A missing target also leaves the renderer null, so the one check below covers both.
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    SDL_Surface* image = IMG_Load(picture);
    if (renderer == nullptr || image == nullptr) {
        return fail("renderer or picture");
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, image);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    // Taken down in order of dependence: the texture belongs to the renderer, and the renderer
    // draws into target, which therefore goes last.
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(image);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    SDL_Quit();
    return 0;
}

// A 640 x 480 window with a (GL when there is one) renderer and the picture as a texture.
struct Shown {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

// Opens the window and loads the picture; false (with the reason said) on failure.
bool openShown(const char* picture, Shown& shown) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fail("SDL_Init");
        return false;
    }
    shown.window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640,
                                    480, SDL_WINDOW_RESIZABLE);
    if (shown.window == nullptr) {
        fail("SDL_CreateWindow");
        return false;
    }
    shown.renderer = SDL_CreateRenderer(shown.window, -1, SDL_RENDERER_ACCELERATED);
    if (shown.renderer == nullptr) {
        shown.renderer = SDL_CreateRenderer(shown.window, -1, SDL_RENDERER_SOFTWARE);
    }
    SDL_Surface* image = IMG_Load(picture);
    if (shown.renderer == nullptr || image == nullptr) {
        fail("renderer or picture");
        return false;
    }
    shown.texture = SDL_CreateTextureFromSurface(shown.renderer, image);
    SDL_FreeSurface(image);
    return true;
}

int closeShown(const Shown& shown) {
    SDL_DestroyTexture(shown.texture);
    SDL_DestroyRenderer(shown.renderer);
    SDL_DestroyWindow(shown.window);
    SDL_Quit();
    return 0;
}

int window(const char* picture) {
    Shown shown;
    if (!openShown(picture, shown)) {
        return 1;
    }
    SDL_Renderer* renderer = shown.renderer;
    SDL_Texture* texture = shown.texture;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    return closeShown(shown);
}

int loop(const char* picture, double seconds) {
    Shown shown;
    if (!openShown(picture, shown)) {
        return 1;
    }
    SDL_Renderer* renderer = shown.renderer;
    SDL_Texture* texture = shown.texture;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    const double frame = 1.0 / 60.0;
    long frames = 0;
    bool running = true;
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            running = running && e.type != SDL_QUIT;
        }
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        ++frames;
        const double now = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
        if (now >= seconds) {
            break;
        }
        const double wait = static_cast<double>(frames) * frame - now;
        if (wait > 0) {
            SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
    }
    return closeShown(shown);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "startup") == 0) {
        return startup(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "window") == 0) {
        return window(argv[2]);
    }
    if (argc == 4 && std::strcmp(argv[1], "loop") == 0) {
        return loop(argv[2], std::atof(argv[3]));
    }
    std::fprintf(
        stderr,
        "usage: bare_sdl startup PICTURE.png | bare_sdl window PICTURE.png | bare_sdl loop "
        "PICTURE.png SECONDS\n");
    return 2;
}
