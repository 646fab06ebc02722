#pragma once
// Reads the keyboard forms' pick-list pane back from the frame drawn last (a
// traced canvas): every text drawn in the pane shows whole, inside its clip
// and the window, and every choice the list offers is among them. Shared by
// the pick-list tests of both modes.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "ui/classic/editor.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/opt.h"

namespace pick_test {

// One line a fault of the pane titled `title` (its title band is drawn first,
// then heads and rows); `wanted` are texts that must be among the pane's
// texts, whole.
inline std::vector<std::string> pane_faults(plat::Canvas& canvas, const std::string& title,
                                            const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    const std::vector<plat::TraceItem>& trace = canvas.trace();
    const int W = canvas.width(), H = canvas.height();
    std::size_t at = trace.size();
    for (std::size_t i = 0; i < trace.size(); ++i)
        if (trace[i].kind == plat::TraceItem::Text && trace[i].text == title) at = i;
    if (at == trace.size()) return {"no pane titled \"" + title + "\""};
    // The title stands 10 px right of the pane's left edge.
    const int left = trace[at].rect.x1 - 10, top = trace[at].rect.y1;
    std::vector<std::string> shown;
    for (std::size_t i = at; i < trace.size(); ++i) {
        const plat::TraceItem& t = trace[i];
        if (t.kind != plat::TraceItem::Text || t.text.empty() || t.rect.x1 < left || t.rect.y1 < top) continue;
        const plat::Rect clip{std::max(0, t.clip.x1), std::max(0, t.clip.y1), std::min(W, t.clip.x2),
                              std::min(H, t.clip.y2)};
        if (t.rect.y1 >= clip.y2) continue;  // a row below the pane's bottom is not drawn
        const int tw = canvas.text_width(t.text, t.font);
        int x1 = t.rect.x1;
        if (t.align == plat::Align::Right) x1 = t.rect.x2 - tw;
        if (t.align == plat::Align::Center) x1 = t.rect.x1 + (t.rect.width() - tw) / 2;
        std::ostringstream where;
        where << "\"" << t.text << "\" at " << t.rect.x1 << "," << t.rect.y1 << " (" << t.rect.width()
              << " wide, " << tw << " needed; clip to " << clip.x2 << ")";
        if (tw > t.rect.width() + 1) out.push_back("cut: " + where.str());
        else if (x1 < clip.x1 - 1 || x1 + tw > clip.x2 + 1) out.push_back("past its clip or the window: " + where.str());
        else shown.push_back(t.text);
    }
    for (const std::string& w : wanted)
        if (std::find(shown.begin(), shown.end(), w) == shown.end()) out.push_back("not shown whole: \"" + w + "\"");
    return out;
}

// What the current list of the editor must show: its column heads and, for
// its first `most` entries, the name, detail and column texts (Create and End
// of List as drawn).
inline std::vector<std::string> choices(Editor& e, std::size_t most = 12) {
    std::vector<std::string> out;
    const std::vector<Opt>& entries = e.list_entries();
    for (std::size_t i = 0; i < entries.size() && i < most; ++i) {
        const Opt& o = entries[i];
        if (is_create_entry(o)) {
            out.push_back("Create  (Alt+C)");
        } else if (is_end_list_entry(o)) {
            out.push_back("End of List");
        } else {
            out.push_back(o.text);
            if (!o.detail.empty()) out.push_back(o.detail);
            for (const std::string& c : o.columns)
                if (!c.empty()) out.push_back(c);
        }
    }
    for (const std::string& head : e.heads) out.push_back(head);
    return out;
}

// One line a fault of a pop-up form drawn beside the list pane titled
// `title`: the form's title, every label and every value must show whole, left
// of the pane, and every value's box (drawn 7 px beyond the value) must end
// before the pane.
inline std::vector<std::string> beside_pane_faults(plat::Canvas& canvas, FormEditor& f, const std::string& title) {
    std::vector<std::string> out;
    const std::vector<plat::TraceItem>& trace = canvas.trace();
    int pane_left = -1;
    for (const plat::TraceItem& t : trace)
        if (t.kind == plat::TraceItem::Text && t.text == title) pane_left = t.rect.x1 - 10 - 2;
    if (pane_left < 0) return {"no pane titled \"" + title + "\""};
    std::vector<std::string> wanted = {f.title_text};
    for (const Cell& cell : f.cells) {
        // A label may stand above its value, drawn by the form.
        for (const FormField& field : f.fields)
            if (field.key == cell.key) wanted.push_back(field.label);
        wanted.push_back(cell.text ? cell.text() : std::string());
        if (cell.kind != classic::kReadOnly && cell.x + cell.width + 7 > f.list_left)
            out.push_back(cell.key + "'s box runs under the list pane (to " + std::to_string(cell.x + cell.width + 7) +
                          ", pane at " + std::to_string(f.list_left) + ")");
    }
    for (const std::string& text : wanted) {
        if (text.empty()) continue;
        bool whole = false;
        int widest = -1, needed = -1;
        for (const plat::TraceItem& t : trace) {
            if (t.kind != plat::TraceItem::Text || t.text != text) continue;
            const int tw = canvas.text_width(t.text, t.font);
            int x1 = t.rect.x1;
            if (t.align == plat::Align::Right) x1 = t.rect.x2 - tw;
            if (t.align == plat::Align::Center) x1 = t.rect.x1 + (t.rect.width() - tw) / 2;
            widest = std::max(widest, t.rect.width());
            needed = tw;
            if (tw <= t.rect.width() + 1 && x1 >= 0 && x1 + tw <= pane_left) whole = true;
        }
        if (!whole)
            out.push_back("\"" + text + "\" cut (" + std::to_string(needed) + " needed, " +
                          std::to_string(widest) + " given) or under the pane at " + std::to_string(pane_left));
    }
    // Every text the card draws (after its title, before the pane: the notes
    // too) shows whole and ends left of the pane.
    std::size_t from = trace.size(), to = trace.size();
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].kind != plat::TraceItem::Text) continue;
        if (trace[i].text == f.title_text && from == trace.size()) from = i;
        if (trace[i].text == title) to = i;
    }
    for (std::size_t i = from; i < to; ++i) {
        const plat::TraceItem& t = trace[i];
        if (t.kind != plat::TraceItem::Text || t.text.empty() || t.rect.x1 >= pane_left) continue;
        const int tw = canvas.text_width(t.text, t.font);
        int x1 = t.rect.x1;
        if (t.align == plat::Align::Right) x1 = t.rect.x2 - tw;
        if (t.align == plat::Align::Center) x1 = t.rect.x1 + (t.rect.width() - tw) / 2;
        if (tw > t.rect.width() + 1 || x1 + tw > pane_left)
            out.push_back("\"" + t.text + "\" cut or under the pane (" + std::to_string(tw) + " needed at " +
                          std::to_string(x1) + ", pane at " + std::to_string(pane_left) + ")");
    }
    return out;
}

// What is wrong with how the long value `full` was drawn last: it must show
// as an ellipsis and the end of `full`, keeping at least `tail`, whole in its
// box. Empty when it shows so.
inline std::string kept_end_fault(plat::Canvas& canvas, const std::string& full, const std::string& tail) {
    const std::string ellipsis = "\xE2\x80\xA6";
    for (const plat::TraceItem& t : canvas.trace()) {
        if (t.kind != plat::TraceItem::Text || t.text.rfind(ellipsis, 0) != 0) continue;
        const std::string end = t.text.substr(ellipsis.size());
        if (end.size() < tail.size() || full.size() < end.size() || full.compare(full.size() - end.size(), end.size(), end) != 0)
            continue;
        const int tw = canvas.text_width(t.text, t.font);
        if (tw > t.rect.width() + 1)
            return "\"" + t.text + "\" cut (" + std::to_string(tw) + " needed, " + std::to_string(t.rect.width()) + " given)";
        return std::string();
    }
    return "no ellipsis and end of \"" + full + "\" drawn";
}

// The faults as one text for a test's message.
inline std::string lines(const std::vector<std::string>& faults) {
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    return all;
}

}  // namespace pick_test
