#pragma once
#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace platform {

// How the game image is fitted into a window.
//   Sharp: a whole-number scale where it fills the window well (at least WHOLE_FILL of the
//          largest fit); otherwise enlarged nearest-neighbour by the next whole multiple above
//          the largest fit, then smoothly (linear) down to that fit, so that edges are at most
//          one window pixel soft and the picture fills the window.
//   Whole: whole-number scales only (black bars as wide as they come); a window smaller than
//          the game still gets the largest fractional fit.
enum class Scaling { Sharp, Whole };
constexpr double WHOLE_FILL = 0.9;

// Where the game image lands inside a window, centred with black bars where the aspect ratio or
// a whole-number scale leaves room.
struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;
    double scale = 1.0;
    // The whole multiple the image is first enlarged to (nearest-neighbour), and whether the
    // last step to w x h is smooth (linear) rather than nearest-neighbour.
    int whole = 1;
    bool smooth = false;
};
Viewport computeViewport(int windowW, int windowH, int gameW, int gameH,
                         Scaling scaling = Scaling::Sharp);

// The window's side of a renderer: the gameW x gameH target the game is drawn into, and each
// frame's present, which fits that target into the window (computeViewport). While the window is
// exactly the game's size the next frame is drawn straight into the window instead.
class WindowPresent {
  public:
    // Makes the target and draws into it from now on. Null (and *error) on failure.
    static std::unique_ptr<WindowPresent> create(SDL_Renderer* renderer, SDL_Window* window,
                                                 int gameW, int gameH, std::string* error);
    ~WindowPresent();
    WindowPresent(const WindowPresent&) = delete;
    WindowPresent& operator=(const WindowPresent&) = delete;

    // Copies the frame into the window (letterboxed), shows it and picks where the next frame is
    // drawn; keepReadable: always into the target, so that it can still be read after this.
    void present(Scaling scaling, bool keepReadable);
    const Viewport& viewport() const { return viewport_; }
    SDL_Window* window() const { return window_; }

  private:
    WindowPresent() = default;
    // The game image enlarged `by` times, nearest-neighbour (the game image itself when the
    // enlarged copy cannot be made).
    SDL_Texture* enlarged(int by);

    SDL_Renderer* renderer_ = nullptr;  // the renderer's, not owned
    SDL_Window* window_ = nullptr;
    SDL_Texture* target_ = nullptr;    // the game image
    SDL_Texture* enlarged_ = nullptr;  // the game image at enlargedBy_ times, for Sharp
    int enlargedBy_ = 0;
    bool direct_ = false;  // this frame is drawn straight into the window
    int gameW_ = 0, gameH_ = 0;
    Viewport viewport_;
};

}  // namespace platform
