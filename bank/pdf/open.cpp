// Opening a PDF document: checks the file's marker, loads its structure (unlocking an encrypted
// file), walks the page tree and runs each page's contents into positioned text. A page whose
// contents fail loses its own text only.
#include "bank/pdf/open.h"

#include <cstring>
#include <set>
#include <string_view>

namespace pdf {

namespace {

// One leaf of the page tree: its effective MediaBox and Resources and the page dictionary.
struct PageRef {
    const Obj* media_box = nullptr;
    const Obj* resources = nullptr;
    const Obj* page = nullptr;
};

// Page-tree nodes below the root that are reached: 40 levels.
constexpr int kMaxTreeDepth = 41;

// Appends the leaves below a page-tree node. Every node is entered once (one already on the path,
// repeated in a Kids array or shared by two parents), so no tree can multiply the work.
void walk_pages(Doc& doc, const Obj* node, const Obj* resources, const Obj* media_box, std::vector<PageRef>& out,
                int depth, std::set<const Obj*>& entered) {
    if (!node || depth >= kMaxTreeDepth || !entered.insert(node).second) return;
    const Obj* own_resources = dict_get(doc, node, "Resources");
    const Obj* own_box = dict_get(doc, node, "MediaBox");
    const Obj* kids = dict_get(doc, node, "Kids");
    if (own_resources) resources = own_resources;
    if (own_box) media_box = own_box;
    if (kids && kids->kind == Array) {
        for (const ObjPtr& kid : kids->items) walk_pages(doc, doc.resolve(kid.get()), resources, media_box, out, depth + 1, entered);
        return;
    }
    out.push_back({media_box, resources, node});
}

// The pages found by scanning every object for a dictionary of Type Page.
std::vector<PageRef> scan_pages(Doc& doc) {
    doc.rebuild_xref();
    std::vector<int> numbers;
    for (const auto& [num, entry] : doc.xref) numbers.push_back(num);
    std::vector<PageRef> pages;
    for (int num : numbers) {
        const Obj* o = doc.object(num).get();
        if (o && o->kind == Dict && dict_text(doc, o, "Type") == "Page")
            pages.push_back({dict_get(doc, o, "MediaBox"), dict_get(doc, o, "Resources"), o});
    }
    return pages;
}

}  // namespace

std::string page_contents(Doc& doc, const Obj* page) {
    const Obj* contents = dict_get(doc, page, "Contents");
    if (!contents) return {};
    if (contents->is_stream) return decode_stream(doc, contents);
    std::string out;
    if (contents->kind == Array) {
        for (const ObjPtr& part : contents->items) {
            const Obj* s = doc.resolve(part.get());
            if (!s || !s->is_stream) continue;
            out += decode_stream(doc, s);
            out += '\n';
        }
    }
    return out;
}

namespace {

PageText read_page(Doc& doc, const PageRef& ref) {
    PageText page;
    double x0 = 0, top = 792;
    if (ref.media_box && ref.media_box->kind == Array && ref.media_box->items.size() >= 4) {
        double v[4];
        for (size_t i = 0; i < 4; ++i) {
            const Obj* e = doc.resolve(ref.media_box->items[i].get());
            v[i] = e && (e->kind == Number || e->kind == Bool) ? e->num : 0;
        }
        x0 = v[0];
        top = v[3];
        page.width = v[2] - v[0];
        page.height = v[3] - v[1];
    }
    // Any failure in this page's contents (a damaged stream, an odd filter parameter, a font) ends
    // this page's text only; a refused bomb ends the file.
    try {
        const std::string content = page_contents(doc, ref.page);
        run_page_content(doc, page, top, x0, content, ref.resources);
    } catch (...) {
        rethrow_if_too_large();
    }
    return page;
}

}  // namespace

std::vector<PageText> pdf_open(const std::string& file, const std::string& password, bool* damaged) {
    if (file.size() < 8) throw std::runtime_error(kNotPdf);
    const size_t marker = std::string_view(file).substr(0, 1024 + 4).find("%PDF");
    if (marker == std::string::npos) throw std::runtime_error(kNotPdf);
    if (file.size() > kMaxFileBytes) throw std::runtime_error(kTooLarge);

    Doc doc(file);
    doc.password = password;
    doc.load_xref();  // also sets up the security handler once the trailer names /Encrypt

    const Obj* root = doc.resolve(doc.trailer->find("Root"));
    std::vector<PageRef> refs;
    std::set<const Obj*> entered;
    walk_pages(doc, dict_get(doc, root, "Pages"), nullptr, nullptr, refs, 0, entered);
    if (refs.empty()) refs = scan_pages(doc);

    std::vector<PageText> pages;
    pages.reserve(refs.size());
    for (const PageRef& ref : refs) pages.push_back(read_page(doc, ref));
    if (damaged) {
        // A whole file ends with its end-of-file marker; writers may add a line or a little
        // padding after it, so the last KiB is looked at.
        const size_t tail = file.size() > 1024 ? file.size() - 1024 : 0;
        *damaged = doc.damaged || std::string_view(file).substr(tail).find("%%EOF") == std::string_view::npos;
    }
    return pages;
}

}  // namespace pdf
