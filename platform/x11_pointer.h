#pragma once
// The pointer as the X server sees it, for the SDL back end (kept apart: the
// X11 headers define names such as None that clash with ours).
struct SDL_Window;

namespace plat {

// The pointer's screen position now. Asks the X server when the window is an
// X11 window, else SDL's global mouse state. False when it cannot be read.
bool pointer_on_screen(SDL_Window* window, int& x, int& y);

}  // namespace plat
