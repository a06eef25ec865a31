#pragma once

struct SDL_Window;

namespace platform {

// Where the X server has the pointer, in pixels of `window` (it may lie outside it), asked of
// the server itself: SDL's own idea of the window's place goes stale when another program moves
// the window on a display without a window manager. False when the window is not on X.
bool x11PointerInWindow(SDL_Window* window, int* x, int* y);

}  // namespace platform
