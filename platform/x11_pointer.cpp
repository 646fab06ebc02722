// The pointer read from the X server: positions in SDL's motion events are
// relative to where the window was when they were made (it moves while the
// caption is dragged), and SDL's global mouse state is not updated on every
// X server.
#include "platform/x11_pointer.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace plat {

bool pointer_on_screen(SDL_Window* window, int& x, int& y) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        ::Window root = 0, child = 0;
        int wx = 0, wy = 0;
        unsigned mask = 0;
        return XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &x, &y, &wx, &wy,
                             &mask) != 0;
    }
#endif
    SDL_GetGlobalMouseState(&x, &y);
    return true;
}

}  // namespace plat
