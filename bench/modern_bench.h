#pragma once
// What the Modern screens' benchmarks share: the App opened on a company as a
// 1280 x 800 Modern window shows it, on the second year of the
// million-voucher company (working date 31-Mar-28).
#include <string>

#include "app/app.h"
#include "platform/canvas.h"

namespace bench {

// Opens the company at `path` in `app` in the Modern mode, dated and with the
// period of the kept company's second year, its content area that of a
// window of w x h; returns the content rectangle the screens draw in.
inline plat::Rect open_modern_app(App& app, const std::string& path, int w, int h) {
    app.books.open_company(path);
    app.company_open = true;
    app.classic_mode = false;
    app.today = app.books.working_date = 20280331;
    app.period_from = 20270401;
    app.period_to = 20280331;
    app.content_w = w - kSidebarWidth;
    app.content_h = h - 52;
    return plat::Rect{0, 52, w - kSidebarWidth, h};
}

}  // namespace bench
