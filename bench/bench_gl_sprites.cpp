// N moving sprites drawn into a 640 x 480 window through Xvfb's GL (Mesa's llvmpipe), five ways,
// each in a process of its own, taking turns: raw SDL (one SDL_RenderCopy per sprite on SDL's
// GL renderer), the game's window renderer (platform::Renderer, whose batch sends runs of quads
// straight to GL), SFML 2.5 with one sf::Sprite draw per sprite, SFML with one sf::VertexArray
// of every sprite's quad, and the game's renderer sending its runs as SDL_RenderGeometry instead
// (as where GL cannot be used, and as before it could). All draw the same picture: the same 8 x 8
// frames of a strip with see-through corners, blended, at the same whole-pixel places, moving the
// same way. Prints milliseconds per frame (clear, draw, present: llvmpipe has drawn the frame when
// its swap returns) and each side's ratio to raw SDL in every round, as a median and range. Never
// fails. Usage: bench_gl_sprites [ROUNDS] (default 5); bench_gl_sprites --side NAME N FRAMES OUT.
#include <SDL.h>

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ProcessRun.h"
#include "platform/Image.h"
#include "platform/Renderer.h"

namespace {

constexpr int W = 640;
constexpr int H = 480;
constexpr int FRAME = 8;
constexpr int WARM = 10;

// The strip: four 8 x 8 frames of grey, each with see-through corners.
platform::Image strip() {
    platform::Image image(4 * FRAME, FRAME, true, 0);
    for (int f = 0; f < 4; ++f) {
        image.fillRect(f * FRAME, 0, FRAME, FRAME,
                       0xFF404040u + static_cast<uint32_t>(f) * 0x303030u);
        for (const auto& [x, y] : {std::pair{0, 0}, {7, 0}, {0, 7}, {7, 7}}) {
            image.setPixel(f * FRAME + x, y, 0x40FFFFFFu);
        }
    }
    return image;
}

// Sprite i at frame t: bouncing inside the window, its animation frame stepping every 6 frames.
struct Place {
    int x, y, frame;
};
Place placeOf(int i, int t) {
    const int spanX = W - FRAME;
    const int spanY = H - FRAME;
    const int vx = 1 + (i * 7) % 5;
    const int vy = 1 + (i * 13) % 4;
    int x = (i * 97 + vx * t) % (2 * spanX);
    int y = (i * 61 + vy * t) % (2 * spanY);
    x = x < spanX ? x : 2 * spanX - x;
    y = y < spanY ? y : 2 * spanY - y;
    return Place{x, y, (i + t / 6) % 4};
}

double now() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Times `frames` frames after a warm-up; each draws frame t of the scene.
template <typename F>
double msPerFrame(int frames, F&& frame) {
    for (int t = 0; t < WARM; ++t) {
        frame(t);
    }
    const double start = now();
    for (int t = 0; t < frames; ++t) {
        frame(WARM + t);
    }
    return (now() - start) / frames;
}

double sdlSide(bool ours, bool geometry, int n, int frames) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return -1;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, W, H, 0);
    if (window == nullptr) {
        return -1;
    }
    double ms = -1;
    const platform::Image image = strip();
    if (ours) {
        std::string error;
        auto r = platform::Renderer::createForWindow(window, W, H, true, &error);
        if (r != nullptr && geometry) {
            r->useDirectGl(false);
        }
        auto texture = r != nullptr ? r->createTexture(image) : nullptr;
        if (texture != nullptr) {
            ms = msPerFrame(frames, [&](int t) {
                r->clear(0xFF000000);
                platform::DrawQuad q;
                q.srcW = q.srcH = FRAME;
                q.dstW = q.dstH = FRAME;
                for (int i = 0; i < n; ++i) {
                    const Place p = placeOf(i, t);
                    q.srcX = p.frame * FRAME;
                    q.dstX = static_cast<float>(p.x);
                    q.dstY = static_cast<float>(p.y);
                    r->draw(*texture, q);
                }
                r->present();
            });
        }
    } else {
        SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        SDL_Texture* texture =
            r != nullptr ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                             image.width(), image.height())
                         : nullptr;
        if (texture != nullptr) {
            SDL_UpdateTexture(texture, nullptr, image.data(), image.width() * 4);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            ms = msPerFrame(frames, [&](int t) {
                SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
                SDL_RenderClear(r);
                SDL_Rect src{0, 0, FRAME, FRAME};
                SDL_Rect dst{0, 0, FRAME, FRAME};
                for (int i = 0; i < n; ++i) {
                    const Place p = placeOf(i, t);
                    src.x = p.frame * FRAME;
                    dst.x = p.x;
                    dst.y = p.y;
                    SDL_RenderCopy(r, texture, &src, &dst);
                }
                SDL_RenderPresent(r);
            });
        }
    }
    SDL_Quit();
    return ms;
}

double sfmlSide(bool vertexArray, int n, int frames) {
    sf::RenderWindow window(sf::VideoMode(W, H), "bench", sf::Style::Titlebar);
    window.setVerticalSyncEnabled(false);
    const platform::Image image = strip();
    sf::Image pixels;
    pixels.create(static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t c = image.getPixel(x, y);
            pixels.setPixel(
                static_cast<unsigned>(x), static_cast<unsigned>(y),
                sf::Color(static_cast<sf::Uint8>(c >> 16), static_cast<sf::Uint8>(c >> 8),
                          static_cast<sf::Uint8>(c), static_cast<sf::Uint8>(c >> 24)));
        }
    }
    sf::Texture texture;
    if (!texture.loadFromImage(pixels)) {
        return -1;
    }
    std::vector<sf::Sprite> sprites(static_cast<size_t>(n), sf::Sprite(texture));
    sf::VertexArray quads(sf::Quads, static_cast<size_t>(n) * 4);
    return msPerFrame(frames, [&](int t) {
        sf::Event e;
        while (window.pollEvent(e)) {
        }
        window.clear(sf::Color::Black);
        for (int i = 0; i < n; ++i) {
            const Place p = placeOf(i, t);
            const float x = static_cast<float>(p.x);
            const float y = static_cast<float>(p.y);
            const float u = static_cast<float>(p.frame * FRAME);
            if (vertexArray) {
                sf::Vertex* v = &quads[static_cast<size_t>(i) * 4];
                v[0] = sf::Vertex({x, y}, {u, 0});
                v[1] = sf::Vertex({x + FRAME, y}, {u + FRAME, 0});
                v[2] = sf::Vertex({x + FRAME, y + FRAME}, {u + FRAME, FRAME});
                v[3] = sf::Vertex({x, y + FRAME}, {u, FRAME});
            } else {
                sf::Sprite& s = sprites[static_cast<size_t>(i)];
                s.setTextureRect(sf::IntRect(p.frame * FRAME, 0, FRAME, FRAME));
                s.setPosition(x, y);
                window.draw(s);
            }
        }
        if (vertexArray) {
            window.draw(quads, &texture);
        }
        window.display();
    });
}

const char* const SIDES[] = {"raw SDL", "ours", "sf::Sprite", "sf::VertexArray", "ours, geometry"};
constexpr int SIDE_COUNT = 5;

int runSide(const std::string& side, int n, int frames, const char* out) {
    double ms = -1;
    if (side == "raw SDL" || side == "ours" || side == "ours, geometry") {
        ms = sdlSide(side != "raw SDL", side == "ours, geometry", n, frames);
    } else {
        ms = sfmlSide(side == "sf::VertexArray", n, frames);
    }
    std::ofstream(out) << ms << "\n";
    return ms > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--side") == 0) {
        return runSide(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    ProcessRun::VirtualDisplay display;
    if (display.display().empty()) {
        std::printf("bench_gl_sprites: skipped, no Xvfb could be started\n");
        return 0;
    }
    const std::vector<std::pair<std::string, std::string>> env = {
        {"DISPLAY", display.display()}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}};
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        return 0;
    }
    const std::string out = "/tmp/bench_gl_sprites." + std::to_string(getpid());
    std::printf("N sprites in a 640 x 480 window on Xvfb %s (llvmpipe), %d rounds, sides in turn\n",
                display.display().c_str(), rounds);
    std::printf("%-8s %-16s %12s %14s %18s\n", "N", "side", "ms/frame", "x raw SDL", "range");
    for (const int n : {10000, 50000}) {
        const int frames = n >= 50000 ? 20 : 60;
        std::vector<double> ms[SIDE_COUNT], ratio[SIDE_COUNT];
        for (int r = 0; r < rounds; ++r) {
            double raw = 0;
            for (int s = 0; s < SIDE_COUNT; ++s) {
                const ProcessRun::Cost cost = ProcessRun::run(
                    {self, "--side", SIDES[s], std::to_string(n), std::to_string(frames), out},
                    env);
                double v = -1;
                std::ifstream(out) >> v;
                if (!cost.ok || v <= 0) {
                    std::printf("bench_gl_sprites: %s failed (code %d)\n", SIDES[s], cost.exitCode);
                    continue;
                }
                ms[s].push_back(v);
                if (s == 0) {
                    raw = v;
                } else if (raw > 0) {
                    ratio[s].push_back(v / raw);
                }
            }
        }
        for (int s = 0; s < SIDE_COUNT; ++s) {
            std::vector<double> v = ratio[s];
            std::sort(v.begin(), v.end());
            if (s == 0 || v.empty()) {
                std::printf("%-8d %-16s %12.2f\n", n, SIDES[s], ProcessRun::median(ms[s]));
                continue;
            }
            std::printf("%-8d %-16s %12.2f %14.2f %10.2f - %.2f\n", n, SIDES[s],
                        ProcessRun::median(ms[s]), ProcessRun::median(v), v.front(), v.back());
        }
    }
    std::remove(out.c_str());
    return 0;
}
