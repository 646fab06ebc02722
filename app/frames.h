#pragma once
// The drawn window frames, one per interaction mode. Each draws the top bar
// (product, the base screen's title, the working place, the window buttons),
// the key buttons of the top screen and the App's own keys, then the screens,
// the calculator panel and the status message, recording in the App the click
// areas of every button it drew.
#include "app/screen.h"
#include "platform/canvas.h"

class App;
class Painter;

// The keyboard-mode frame over the whole client rectangle (device pixels).
void draw_classic_frame(App& app, plat::Canvas& canvas, const plat::Rect& client);

// The Modern-mode frame; the canvas origin has already been moved right past
// the side bar by x_offset device pixels, and client is narrowed by as much.
void draw_modern_frame(App& app, plat::Canvas& canvas, const plat::Rect& client, int x_offset);

// One button of the classic key column at x = column (its left edge), y in
// and out, row height r.
void draw_key_button(App& app, Painter& p, int column, int& y, const KeyButton& b, int r);

// The screen the frames show as the page: going down from the top, the first
// that is not a pop-up (the bottom one when all are pop-ups). -1 when empty.
int base_screen_index(App& app);
