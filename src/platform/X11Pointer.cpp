#include "platform/X11Pointer.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace platform {

bool x11PointerInWindow(SDL_Window* window, int* x, int* y) {
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    // The Xlib SDL has loaded already; looked up rather than linked, as SDL does.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (xlib == nullptr) {
        return false;
    }
    using QueryPointer =
        Bool (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*);
    auto query = reinterpret_cast<QueryPointer>(dlsym(xlib, "XQueryPointer"));
    bool found = false;
    if (query != nullptr) {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned int mask = 0;
        // False only when the pointer is on another screen, where it is over none of ours.
        found = query(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY,
                      &winX, &winY, &mask) != 0;
        if (found) {
            *x = winX;
            *y = winY;
        }
    }
    dlclose(xlib);
    return found;
#else
    (void)window;
    (void)x;
    (void)y;
    return false;
#endif
}

}  // namespace platform
