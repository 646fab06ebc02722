// The text side of the content interpreter: operators of the text state, text
// positioning and showing, q/Q and cm, inline images skipped by their data,
// and Form XObjects drawn with a nesting bound and a per-page budget.
#include "bank/pdf/content.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "bank/pdf/doc.h"
#include "bank/pdf/font.h"
#include "bank/pdf/obj.h"
#include "bank/pdf/open.h"

namespace pdf {

namespace {

// Operands an operator may see; older ones are dropped.
constexpr std::size_t kMaxOperands = 64;

// An operator of one or two bytes as one number for a switch; 0 for longer ones.
constexpr int op_code(std::string_view op) {
    if (op.size() == 1) return static_cast<unsigned char>(op[0]);
    if (op.size() == 2) return static_cast<unsigned char>(op[0]) * 256 + static_cast<unsigned char>(op[1]);
    return 0;
}

Matrix translation(double tx, double ty) { return Matrix{1, 0, 0, 1, tx, ty}; }

Matrix matrix_from(const std::vector<ObjPtr>& ops) {
    return Matrix{num_at(ops, 0), num_at(ops, 1), num_at(ops, 2), num_at(ops, 3), num_at(ops, 4), num_at(ops, 5)};
}

// The position just after the first "EI" at or after `from` that stands alone
// (white space or the data's edge on both sides), or npos.
std::size_t inline_image_end(const std::string& data, std::size_t from) {
    for (std::size_t at = data.find("EI", from); at != std::string::npos; at = data.find("EI", at + 1)) {
        bool before = at == 0 || is_space(static_cast<unsigned char>(data[at - 1]));
        bool after = at + 2 >= data.size() || is_space(static_cast<unsigned char>(data[at + 2]));
        if (before && after) return at + 2;
    }
    return std::string::npos;
}

void next_line(TextState& ts) {
    ts.tlm = matrix_multiply(translation(0, -ts.tl), ts.tlm);
    ts.tm = ts.tlm;
}

void move_text(TextState& ts, double tx, double ty) {
    ts.tlm = matrix_multiply(translation(tx, ty), ts.tlm);
    ts.tm = ts.tlm;
}

// The decoded body of a form, decoded once per page.
const std::string& form_body(ContentContext& ctx, const Obj* form) {
    auto it = ctx.forms.find(form);
    if (it == ctx.forms.end()) it = ctx.forms.emplace(form, decode_stream(ctx.doc, form)).first;
    return it->second;
}

void draw_form(ContentContext& ctx, const Obj* xobjects, const std::string& name, const Obj* resources,
               const Matrix& ctm) {
    const Obj* form = dict_get(ctx.doc, xobjects, name);
    if (!form || !form->is_stream || dict_text(ctx.doc, form, "Subtype") != "Form") return;
    if (ctx.depth >= kMaxContentDepth) return;  // run_content would skip it anyway: do not decode it
    Matrix m;
    if (const Obj* arr = dict_get(ctx.doc, form, "Matrix"); arr && arr->kind == Array && arr->items.size() >= 6) {
        const auto& it = arr->items;  // taken as stored: a reference reads as 0
        m = Matrix{it[0]->num, it[1]->num, it[2]->num, it[3]->num, it[4]->num, it[5]->num};
    }
    const Obj* own = dict_get(ctx.doc, form, "Resources");
    if (ctx.form_runs >= kMaxFormRunsPerPage) return;
    const std::string& body = form_body(ctx, form);
    if (body.size() > kMaxFormBytesPerPage - ctx.form_bytes) {
        ctx.form_runs = kMaxFormRunsPerPage;  // the budget is spent: no further form runs
        return;
    }
    ++ctx.form_runs;
    ctx.form_bytes += body.size();
    run_content(ctx, body, own ? own : resources, matrix_multiply(m, ctm));
}

void set_font(ContentContext& ctx, TextState& ts, const Obj* fonts, const std::vector<ObjPtr>& ops) {
    ts.tfs = num_at(ops, 1);
    ts.font.reset();
    if (ops[0]->kind != Name) return;
    const Obj* dict = dict_get(ctx.doc, fonts, ops[0]->str);
    if (!dict) return;
    auto& cached = ctx.fonts[dict];
    if (!cached) cached = load_font(ctx.doc, dict);
    ts.font = cached;
}

// Carries out one operator on its operands; returns false when the stream ends here.
bool run_operator(ContentContext& ctx, Lexer& lx, const std::string& op, const std::vector<ObjPtr>& ops,
                  TextState& ts, Matrix& ctm, std::vector<Matrix>& saved, int& unsaved, const Obj* resources,
                  const Obj* fonts, const Obj* xobjects) {
    const Obj* last = ops.empty() ? nullptr : ops.back().get();
    auto n = [&](std::size_t k) { return num_at(ops, k); };
    const std::string& data = *lx.data;
    switch (op_code(op)) {
    case op_code("BI"): {
        std::size_t id = data.find("ID", lx.pos);
        if (id == std::string::npos) return false;
        std::size_t end = inline_image_end(data, id + 2);
        if (end == std::string::npos) return false;
        lx.pos = end;
        return true;
    }
    case op_code("q"):
        if (saved.size() < static_cast<std::size_t>(kMaxSavedStates))
            saved.push_back(ctm);
        else
            ++unsaved;
        return true;
    case op_code("Q"):
        if (unsaved > 0) {
            --unsaved;
        } else if (!saved.empty()) {
            ctm = saved.back();
            saved.pop_back();
        }
        return true;
    case op_code("cm"):
        if (ops.size() >= 6) ctm = matrix_multiply(matrix_from(ops), ctm);
        return true;
    case op_code("BT"):
        ts.tm = ts.tlm = Matrix{};
        return true;
    case op_code("Tf"):
        if (ops.size() >= 2) set_font(ctx, ts, fonts, ops);
        return true;
    case op_code("Tc"): ts.tc = n(0); return true;
    case op_code("Tw"): ts.tw = n(0); return true;
    case op_code("Tz"): ts.th = n(0) / 100; return true;
    case op_code("TL"): ts.tl = n(0); return true;
    case op_code("Ts"): ts.ts = n(0); return true;
    case op_code("Td"): move_text(ts, n(0), n(1)); return true;
    case op_code("TD"):
        ts.tl = -n(1);
        move_text(ts, n(0), n(1));
        return true;
    case op_code("Tm"):
        if (ops.size() >= 6) ts.tm = ts.tlm = matrix_from(ops);
        return true;
    case op_code("T*"): next_line(ts); return true;
    case op_code("Tj"):
        if (last && last->kind == String) show_string(ts, ctm, ctx, last->str);
        return true;
    case op_code("'"):
        if (last && last->kind == String) {
            next_line(ts);
            show_string(ts, ctm, ctx, last->str);
        }
        return true;
    case op_code("\""):
        if (last && last->kind == String) {
            if (ops.size() >= 3) {
                ts.tw = n(0);
                ts.tc = n(1);
            }
            next_line(ts);
            show_string(ts, ctm, ctx, last->str);
        }
        return true;
    case op_code("TJ"):
        if (last && last->kind == Array) {
            for (const ObjPtr& e : last->items) {
                if (e->kind == String)
                    show_string(ts, ctm, ctx, e->str);
                else if (e->kind == Number)
                    ts.tm = matrix_multiply(translation(-e->num / 1000 * ts.tfs * ts.th, 0), ts.tm);
            }
        }
        return true;
    case op_code("Do"):
        if (!ops.empty() && ops[0]->kind == Name) draw_form(ctx, xobjects, ops[0]->str, resources, ctm);
        return true;
    default:
        return true;
    }
}

}  // namespace

Matrix matrix_multiply(const Matrix& m, const Matrix& n) {
    return Matrix{m.a * n.a + m.b * n.c,       m.a * n.b + m.b * n.d,       m.c * n.a + m.d * n.c,
                  m.c * n.b + m.d * n.d,       m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

void show_string(TextState& ts, const Matrix& ctm, ContentContext& ctx, const std::string& bytes) {
    if (!ts.font) return;
    const Font& font = *ts.font;
    const Matrix scale{ts.tfs * ts.th, 0, 0, ts.tfs, 0, ts.ts};
    std::size_t pos = 0;
    FontCode fc;
    while (next_code(font, bytes, pos, fc)) {
        Matrix placed = matrix_multiply(ts.tm, ctm);
        Matrix trm = matrix_multiply(scale, placed);
        double s = fc.length == 1 && fc.code == 32 ? ts.tw : 0;
        double glyph = fc.width * ts.tfs * ts.th;
        double tx = glyph + (ts.tc + s) * ts.th;
        // The item ends where the glyph's own width ends: character spacing
        // moves the next glyph on but is a gap, as a word space is (producers
        // such as ghostscript space words with Tc).
        Matrix end = matrix_multiply(translation(glyph, 0), placed);
        double size = std::sqrt(trm.c * trm.c + trm.d * trm.d);
        bool horizontal = std::fabs(trm.b) < 0.01 * std::max(1.0, std::fabs(trm.a)) && trm.a > 0 && trm.d > 0;
        bool visible = !fc.text.empty() && fc.text != " " && fc.text[0] != '\0' && size > 0.5;
        double y = ctx.top - trm.f;
        // Numbers that ran out of range make no item: the line builder sorts by them.
        bool finite = std::isfinite(trm.e) && std::isfinite(end.e) && std::isfinite(y) && std::isfinite(size);
        if (horizontal && visible && finite) {
            if (++ctx.doc.text_items > kMaxTextItems) throw std::runtime_error(kTooLarge);
            ctx.page.items.push_back(TextItem{trm.e, end.e, y, size, fc.text});
        }
        ts.tm = matrix_multiply(translation(tx, 0), ts.tm);
    }
}

void run_content(ContentContext& ctx, const std::string& content, const Obj* resources, Matrix ctm) {
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(ctx.depth);
    if (ctx.depth > kMaxContentDepth) return;

    const Obj* fonts = dict_get(ctx.doc, resources, "Font");
    const Obj* xobjects = dict_get(ctx.doc, resources, "XObject");
    TextState ts;
    std::vector<Matrix> saved;
    int unsaved = 0;
    std::vector<ObjPtr> ops;
    Lexer lx(content);
    while (true) {
        ObjPtr tok;
        try {
            tok = next_token(lx);
        } catch (const std::exception&) {
            return;  // a tokenizer failure ends the stream as if it had ended
        }
        if (!tok) return;
        if (tok->kind != Keyword) {
            ops.push_back(std::move(tok));
            if (ops.size() > kMaxOperands) ops.erase(ops.begin());
            continue;
        }
        bool go_on = run_operator(ctx, lx, tok->str, ops, ts, ctm, saved, unsaved, resources, fonts, xobjects);
        ops.clear();
        if (!go_on) return;
    }
}

void run_page_content(Doc& doc, PageText& page, double top, double x0, const std::string& content,
                      const Obj* resources) {
    // Text content takes some four bytes a glyph: one allocation usually holds
    // the page's items, and what a page of drawings leaves unused is given back.
    constexpr std::size_t kBytesPerGlyph = 4, kMostReserved = std::size_t{1} << 15;
    page.items.reserve(page.items.size() + std::min(content.size() / kBytesPerGlyph, kMostReserved));
    ContentContext ctx(doc, page, top);
    run_content(ctx, content, resources, Matrix{1, 0, 0, 1, -x0, 0});
    if (page.items.capacity() > 2 * page.items.size() + 64) page.items.shrink_to_fit();
}

}  // namespace pdf
