// Every Modern screen at the window sizes the program allows (900 x 600 and
// up), read back from what the frame drew: no amount, date, number, GSTIN or
// party or item name is cut (an ellipsis, or past its clip or the window),
// and no button or field box lies partly over another or outside the window.
// The screens are walked with a company whose names and amounts are long
// enough to need their room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/joins.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/db.h"
#include "platform/keys.h"
#include "quick/items.h"
#include "quick/masters.h"
#include "quick/money.h"
#include "quick/save_doc.h"
#include "quick/service.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/modern_fixture.h"
#include "ui/classic/form_editor.h"
#include "ui/modern/doc_form.h"
#include "ui/modern/hooks.h"
#include "ui/modern/money_form.h"
#include "ui/modern/openers.h"
#include "ui/modern/payroll_join.h"
#include "ui/modern/screen.h"

namespace mlayout_test {
namespace {

// A text that must show whole: it holds a digit (an amount, a date, a
// number, a GSTIN) or is one of the names.
bool must_show_whole(const std::string& text, const std::set<std::string>& names) {
    if (names.count(text)) return true;
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class LayoutWalk : public modern_test::ModernApp {
protected:
    std::int64_t asha = 0, chetan = 0, bharat = 0, bottle = 0, rice = 0;
    std::set<std::string> names;

    void SetUp() override {
        open_company();
        Books& b = h.app().books;
        CompanyInfo info = b.company;
        info.state = "Maharashtra";
        info.gstin = "27AAACM4321K1ZL";
        b.save_company(info);
        asha = party("Asha Stores", "9876543210", "27AAAPA1234A1ZT", "Maharashtra");
        chetan = party("Chetan Traders", "9000012345", "", "Maharashtra");
        bharat = party("Bharat Supplies", "9822001122", "29AABCB5678C1ZM", "Karnataka");
        bottle = item("Steel Bottle", 18, 500, 300, 12);
        rice = item("Rice Bag 25 kg", 5, 1234.56, 1100, 40);
        // Sales with amounts in lakhs, one part paid; a purchase; money in.
        doc(quick::kSale, asha, 20260610, {{bottle, 2, 500}, {rice, 3, 1234.56}}, 100000);
        doc(quick::kSale, chetan, 20260611, {{bottle, 200, 590.25}}, 0);
        doc(quick::kSale, asha, 20260612, {{rice, 900, 1234.56}}, 0);
        doc(quick::kPurchase, bharat, 20260605, {{bottle, 1000, 300}}, 0);
        quick::Money m;
        m.direction = "in";
        m.party = asha;
        m.amount = 41800;
        m.date = 20260613;
        m.mode = "Cash";
        quick::save_money(b, m);
        names = {"Asha Stores", "Chetan Traders", "Bharat Supplies", "Steel Bottle", "Rice Bag 25 kg"};
        // A name longer than the lists were once wide, for the open lists
        // (the pages may shorten it: each row opens it whole).
        party("Shree Venkateshwara Hardware and Sanitary Emporium", "9811122233", "", "Maharashtra");
        // A service job in progress, with every column of the jobs table filled.
        quick::Job job;
        job.date = 20260614;
        job.party = chetan;
        job.customer = "Chetan Traders";
        job.phone = "9000012345";
        job.product = "Mixer Grinder 750 W";
        job.serial = "MG750-88213";
        job.problem = "Jar blade loose, motor hums";
        job.assigned = "Ramesh";
        job.status = "Waiting for Parts";
        quick::save_service_job(b, job, "walk");
        // A bank taking UPI, for a second way of payment.
        quick::Bank hdfc;
        hdfc.name = "HDFC Bank";
        hdfc.upi = true;
        hdfc.upi_id = "walk@hdfc";
        quick::save_bank(b, hdfc);
    }

    std::int64_t party(const std::string& name, const std::string& phone, const std::string& gstin,
                       const std::string& state) {
        quick::Party p;
        p.name = name;
        p.phone = phone;
        p.gstin = gstin;
        p.state = state;
        p.reg_type = gstin.empty() ? "Unregistered" : "Regular";
        return quick::save_party(h.app().books, p);
    }
    std::int64_t item(const std::string& name, double gst, double sale, double purchase, double opening) {
        quick::Item it;
        it.name = name;
        it.gst_rate = gst;
        it.sale_price = sale;
        it.purchase_price = purchase;
        it.opening_qty = opening;
        it.opening_rate = purchase;
        it.hsn = "7323";
        return quick::save_item(h.app().books, it);
    }
    struct LineIn {
        std::int64_t item;
        double qty, rate;
    };
    void doc(quick::Kind kind, std::int64_t who, int date, const std::vector<LineIn>& lines, std::int64_t cash) {
        quick::Doc d;
        d.kind = kind;
        d.party = who;
        d.date = date;
        for (const LineIn& in : lines) {
            quick::Line l;
            l.item = in.item;
            l.quantity = in.qty;
            l.rate = in.rate;
            d.lines.push_back(l);
        }
        if (cash > 0) {
            quick::PayLine pay;
            pay.mode = "Cash";
            pay.amount = cash;
            d.payments.push_back(pay);
        }
        quick::save_doc(h.app().books, d);
    }

    // Types the text into a field of the top Modern screen and moves on.
    void put(const std::string& key, const std::string& text) {
        auto* s = dynamic_cast<mui::MScreen*>(h.app().top_screen());
        ASSERT_TRUE(s);
        s->save_armed = false;
        s->kit.focus(-1);
        h.repaint();
        s->kit.focus_key(key);
        ASSERT_GE(s->kit.focused, 0) << key;
        h.type(text);
        h.press(plat::VK_TAB);
        h.repaint();
    }

    // One screen of the walk: how to bring it up from the home section.
    struct Page {
        const char* name;
        std::function<void()> open;
    };
    std::vector<Page> screens() {
        App& a = h.app();
        std::vector<Page> out;
        for (const char* key : {"home", "parties", "items", "sale", "payin", "salert", "purchase", "payout", "purrt",
                                "expenses", "assets", "service", "salary", "dims", "cashbank", "reports", "settings",
                                "security"})
            out.push_back({key, [&a, key] { a.show_section(key); }});
        out.push_back({"new sale invoice, three lines and a payment", [this, &a] {
                           mui::new_doc(a, quick::kSale, 0);
                           auto* f = h.top<mui::DocForm>();
                           ASSERT_TRUE(f);
                           put("party", "Bharat Supplies");
                           put(mui::row_key("i", f->item_rows.at(0)), "Rice Bag 25 kg");
                           put(mui::row_key("q", f->item_rows.at(0)), "2");
                           put(mui::row_key("i", f->item_rows.at(1)), "Steel Bottle");
                           put(mui::row_key("q", f->item_rows.at(1)), "4");
                           put(mui::row_key("pm", f->pay_rows.at(0)), "Cash");
                           put(mui::row_key("pa", f->pay_rows.at(0)), "1000");
                       }});
        // Each filled way of payment opens one more line: the boxes of the
        // chosen ways read whole and the last line stays above the buttons.
        const auto paid_by = [this, &a](std::vector<std::pair<const char*, const char*>> ways) {
            mui::new_doc(a, quick::kSale, 0);
            auto* f = h.top<mui::DocForm>();
            ASSERT_TRUE(f);
            put("party", "Bharat Supplies");
            put(mui::row_key("i", f->item_rows.at(0)), "Steel Bottle");
            put(mui::row_key("q", f->item_rows.at(0)), "2");
            for (std::size_t i = 0; i < ways.size(); ++i) {
                ASSERT_LT(i, f->pay_rows.size());
                const int n = f->pay_rows[i];
                put(mui::row_key("pm", n), ways[i].first);
                if (std::string(ways[i].first) != "Cash") put(mui::row_key("pl", n), "HDFC Bank");
                if (*ways[i].second) put(mui::row_key("pa", n), ways[i].second);
            }
            ASSERT_EQ(f->pay_rows.size(), ways.size() + 1);
        };
        out.push_back({"new sale invoice, two payment lines", [paid_by] { paid_by({{"Cash", "500"}, {"UPI", ""}}); }});
        out.push_back({"new sale invoice, three payment lines", [paid_by] {
                           paid_by({{"Cash", "500"}, {"UPI", "300"}, {"Card", ""}});
                       }});
        out.push_back({"a saved sale invoice viewed", [&a] {
                           const std::int64_t id =
                               db::query_int(a.books.db, "SELECT MIN(id) FROM vouchers WHERE vtype IN "
                                                         "(SELECT id FROM vtypes WHERE name='Sales')");
                           mui::new_doc(a, quick::kSale, id);
                       }});
        out.push_back({"payment-in against bills", [this, &a] {
                           mui::new_money(a, "in", 0, asha);
                           put("amount", "100");
                           put("ptype", "Against invoices");
                       }});
        out.push_back({"new party", [&a] { mui::open_party_form(a, 0, "", nullptr); }});
        out.push_back({"new item", [&a] { mui::open_item_form(a, 0, "", nullptr); }});
        out.push_back({"features", [&a] { a.push(make_features(a)); }});
        return out;
    }

    // Texts of the top screen's controls that must show whole whatever they
    // say: a button's or link's caption (drawn in its click area), a field's
    // placeholder, the choice a list field shows, a table's column heading
    // (muted, in the 32 px header row) and every text of an open list.
    bool check_controls = true;
    bool control_text(const plat::TraceItem& t) {
        if (!check_controls) return false;
        auto* s = dynamic_cast<mui::MScreen*>(h.app().top_screen());
        if (!s) return false;
        const int dx = h.app().sidebar_w;
        for (const mui::Target& g : s->kit.targets)
            if (t.rect == plat::Rect{g.x0 + dx, g.y0, g.x1 + dx, g.y1}) return true;
        for (const mui::Field& f : s->kit.fields) {
            if (f.shown && !f.placeholder.empty() && t.text == f.placeholder && t.color == theme::faint) return true;
            // The choice a list field shows (a way of payment, an account).
            const bool list = f.kind == mui::FK_LIST || f.kind == mui::FK_LIST_NEW;
            if (list && f.shown && f.box[0] >= 0 && t.text == f.text && t.rect.x1 >= f.box[0] + dx &&
                t.rect.x2 <= f.box[2] + dx && t.rect.y1 >= f.box[1] && t.rect.y2 <= f.box[3])
                return true;
        }
        if (t.color == theme::muted && t.rect.height() == 32) return true;
        if (s->kit.list_open) {
            const int* b = s->kit.list_box;
            if (t.rect.x1 >= b[0] + dx && t.rect.x2 <= b[2] + dx && t.rect.y1 >= b[1] && t.rect.y2 <= b[3])
                return true;
        }
        return false;
    }

    // What is wrong with the frame drawn last, one line a fault. With
    // `captions` every text must show whole, the labels, button captions and
    // hints too, not only the figures and names.
    std::vector<std::string> faults(bool captions = false) {
        std::vector<std::string> out;
        plat::Canvas& canvas = h.platform().frame();
        const int W = canvas.width(), H = canvas.height();
        for (const plat::TraceItem& t : canvas.trace()) {
            if (t.kind != plat::TraceItem::Text || t.text.empty()) continue;
            if (!captions && !must_show_whole(t.text, names) && !control_text(t)) continue;
            const plat::Rect clip{std::max(0, t.clip.x1), std::max(0, t.clip.y1), std::min(W, t.clip.x2),
                                  std::min(H, t.clip.y2)};
            // Texts wholly hidden (scrolled away, under the clip) show nothing to cut.
            if (t.rect.y2 <= clip.y1 || t.rect.y1 >= clip.y2 || t.rect.x2 <= clip.x1 || t.rect.x1 >= clip.x2)
                continue;
            const int tw = canvas.text_width(t.text, t.font);
            std::ostringstream where;
            where << "\"" << t.text << "\" at " << t.rect.x1 << "," << t.rect.y1 << " (" << t.rect.width() << " wide)";
            if (tw > t.rect.width() + 1) {
                out.push_back("cut (" + std::to_string(tw) + " needed): " + where.str());
                continue;
            }
            int x1 = t.rect.x1;
            if (t.align == plat::Align::Right) x1 = t.rect.x2 - tw;
            if (t.align == plat::Align::Center) x1 = t.rect.x1 + (t.rect.width() - tw) / 2;
            if (x1 < clip.x1 - 1 || x1 + tw > clip.x2 + 1) out.push_back("past its clip or the window: " + where.str());
        }

        // Click areas and field boxes of the top screen, in window pixels.
        auto* s = dynamic_cast<mui::MScreen*>(h.app().top_screen());
        if (!s) return out;
        if (s->kit.list_open) {
            const int* b = s->kit.list_box;
            const int x1 = b[0] + h.app().sidebar_w, x2 = b[2] + h.app().sidebar_w;
            if (x1 < h.app().sidebar_w || x2 > W || b[1] < 52 || b[3] > H)
                out.push_back("open list outside the window: " + std::to_string(x1) + "," + std::to_string(b[1]) +
                              "-" + std::to_string(x2) + "," + std::to_string(b[3]));
        }
        struct Box {
            std::string what;
            int x1, y1, x2, y2;
        };
        std::vector<Box> boxes;
        const int dx = h.app().sidebar_w;
        int n = 0;
        for (const mui::Target& t : s->kit.targets)
            boxes.push_back({"click area " + std::to_string(n++), t.x0 + dx, t.y0, t.x1 + dx, t.y1});
        for (const mui::Field& f : s->kit.fields)
            if (f.shown && f.box[0] >= 0)
                boxes.push_back({"field " + f.key, f.box[0] + dx, f.box[1], f.box[2] + dx, f.box[3]});
        const bool scrolls = s->scroll_max > 0;
        for (const Box& b : boxes) {
            std::ostringstream where;
            where << b.what << " " << b.x1 << "," << b.y1 << "-" << b.x2 << "," << b.y2;
            if (b.y2 <= 52 || b.y1 >= H) continue;  // scrolled out of the page
            if (b.x1 < dx || b.x2 > W || (!scrolls && b.y2 > H)) out.push_back("outside the window: " + where.str());
        }
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const Box &a = boxes[i], &b = boxes[j];
                const int ix1 = std::max(a.x1, b.x1), iy1 = std::max(a.y1, b.y1);
                const int ix2 = std::min(a.x2, b.x2), iy2 = std::min(a.y2, b.y2);
                if (ix2 <= ix1 || iy2 <= iy1) continue;
                const bool a_in_b = a.x1 >= b.x1 && a.x2 <= b.x2 && a.y1 >= b.y1 && a.y2 <= b.y2;
                const bool b_in_a = b.x1 >= a.x1 && b.x2 <= a.x2 && b.y1 >= a.y1 && b.y2 <= a.y2;
                if (a_in_b || b_in_a) continue;  // a row's area holds its buttons
                std::ostringstream what;
                what << a.what << " " << a.x1 << "," << a.y1 << "-" << a.x2 << "," << a.y2 << " and " << b.what << " "
                     << b.x1 << "," << b.y1 << "-" << b.x2 << "," << b.y2;
                out.push_back("overlap: " + what.str());
            }
        return out;
    }

    void resize(int width, int height) {
        h.platform().resize(width, height);
        h.pump();
        h.platform().frame().set_trace(true);
    }
    // Brings the page up from the home section, with no focus (so no list
    // panel over it), the messages of the opening gone and the pointer
    // over nothing.
    void bring_up(const Page& page) {
        h.app().show_section("home");
        h.advance(10000);
        page.open();
        h.advance(10000);
        if (auto* s = dynamic_cast<mui::MScreen*>(h.app().top_screen())) {
            s->save_armed = false;
            s->kit.focus(-1);
            s->kit.list_open = false;
        }
        h.move(5, h.platform().client_height() - 5);
        h.repaint();
    }

    // The pages whose captions are checked too: those whose buttons, hints,
    // labels and names are laid out from their measured widths.
    static bool every_caption_whole(const std::string& name) {
        return name == "reports" || name == "salary" || name == "new item" || name == "dims";
    }

    void walk(int width, int height) {
        resize(width, height);
        for (const Page& sc : screens()) {
            SCOPED_TRACE(sc.name);
            bring_up(sc);
            const std::vector<std::string> found = faults(every_caption_whole(sc.name));
            std::string all;
            for (const std::string& f : found) all += "\n  " + f;
            EXPECT_TRUE(found.empty()) << width << " x " << height << ":" << all;
            if (!found.empty() && std::getenv("KP_LAYOUT_PNG"))
                h.save_png(std::string(std::getenv("KP_LAYOUT_PNG")) + "/" + std::to_string(width) + "-" + sc.name +
                           ".png");
            while (h.depth() > 1) h.app().pop();
        }
    }
};

// The status message, a form's own refusal and the view note share the top
// bar: none covers another, nor a field or button of the form, at any width.
TEST_F(LayoutWalk, MessagesKeepToTheTopBar) {
    for (int width : {900, 1280}) {
        SCOPED_TRACE(width);
        resize(width, 640);
        const std::vector<Page> all = screens();
        const auto page = [&](const char* name) {
            return *std::find_if(all.begin(), all.end(), [&](const Page& pg) { return std::string(pg.name) == name; });
        };
        // A refusal on the form and a welcome at once.
        bring_up(page("new party"));
        auto* form = dynamic_cast<mui::MScreen*>(h.app().top_screen());
        ASSERT_TRUE(form);
        form->kit.error = "Your role (Cashier) cannot create or alter masters in this company";
        h.app().show_message("Welcome, cash1 (Cashier)");
        h.repaint();
        // The viewed invoice's note, with the message of a share.
        struct Shown {
            std::string text;
            plat::Rect rect;
        };
        const auto texts = [&](std::initializer_list<const char*> wanted) {
            std::vector<Shown> out;
            // Each message may take two lines: a line is a word of it.
            for (const plat::TraceItem& t : h.drawn_text_items())
                for (const char* w : wanted) {
                    if (t.text.find(w) == std::string::npos) continue;
                    EXPECT_LE(t.rect.y2, 52) << t.text << ": not in the top bar";
                    if (std::none_of(out.begin(), out.end(), [&](const Shown& o) { return o.rect == t.rect; }))
                        out.push_back({t.text, t.rect});
                }
            return out;
        };
        const auto check = [&](const std::vector<Shown>& shown, std::size_t want) {
            EXPECT_GE(shown.size(), want);
            for (std::size_t i = 0; i < shown.size(); ++i) {
                for (std::size_t j = i + 1; j < shown.size(); ++j) {
                    const plat::Rect &a = shown[i].rect, &b = shown[j].rect;
                    EXPECT_FALSE(a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2)
                        << shown[i].text << " over " << shown[j].text;
                }
            }
            EXPECT_EQ(faults(), std::vector<std::string>{});
        };
        check(texts({"Welcome", "Your role", "company"}), 2);
        form->kit.error.clear();
        h.app().pop();

        bring_up(page("a saved sale invoice viewed"));
        h.app().show_message("WhatsApp opening...");
        h.repaint();
        check(texts({"Viewing", "opening"}), 2);
    }
}

// The F11 features form in the Modern frame shows its Save button and the
// keys that save, and Ctrl+S saves it as Ctrl+A does.
TEST_F(LayoutWalk, FeaturesFormSavesWithCtrlS) {
    resize(900, 600);
    h.app().push(make_features(h.app()));
    h.repaint();
    const std::string title = h.top_title();
    ASSERT_EQ(title.rfind("Company Features", 0), 0u) << title;
    EXPECT_TRUE(h.drawn_text_contains("Ctrl+S or Ctrl+A: save"));
    EXPECT_TRUE(h.drawn_text_contains("Save"));
    h.ctrl('S');
    EXPECT_NE(h.top_title(), title) << "saved and closed";
}

// Every page of the walk as pictures at 1024 x 640 and 1280 x 800, and the
// new invoice with its party list open (tests/fixtures/ui/modern_<width>_*.png;
// KP_UPDATE_FIXTURES=1 writes them again after an intended change of the
// drawing).
TEST_F(LayoutWalk, PicturesAt1024By640And1280By800) {
    const std::pair<const char*, const char*> renamed[] = {
        {"sale", "sale_invoices"},
        {"dims", "branches_tenders"},
        {"new item", "new_item"},
        {"payin", "payments_in"},
        {"salert", "sale_returns"},
        {"purchase", "purchases"},
        {"payout", "payments_out"},
        {"purrt", "purchase_returns"},
        {"cashbank", "cash_bank"},
        {"new sale invoice, three lines and a payment", "new_invoice"},
        {"a saved sale invoice viewed", "viewed_invoice"},
        {"payment-in against bills", "payment_in"},
        {"new party", "new_party"},
        {"new sale invoice, two payment lines", "new_invoice_two_ways"},
        {"new sale invoice, three payment lines", "new_invoice_three_ways"},
    };
    const auto file_of = [&](const std::string& name) {
        for (const auto& [page, file] : renamed)
            if (name == page) return std::string(file);
        return name;
    };
    for (const auto& [width, height] : {std::pair{1024, 640}, std::pair{1280, 800}}) {
        resize(width, height);
        const std::string prefix = "modern_" + std::to_string(width) + "_";
        for (const Page& page : screens()) {
            SCOPED_TRACE(std::string(page.name) + " " + std::to_string(width));
            bring_up(page);
            EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(), prefix + file_of(page.name)));
            if (std::string(page.name) == "new sale invoice, three lines and a payment") {
                auto* s = dynamic_cast<mui::MScreen*>(h.app().top_screen());
                ASSERT_TRUE(s);
                s->kit.focus_key("party");
                h.repaint();
                ASSERT_TRUE(s->kit.list_open);
                EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(), prefix + "party_list"));
                s->kit.focus(-1);
            }
            while (h.depth() > 1) h.app().pop();
        }
    }
}

// The list that opens under a field, side panel or dropdown, at the
// narrowest window: every choice, hint, title and create row shows whole and
// the list stays inside the window.
TEST_F(LayoutWalk, OpenListsAt900By600) {
    resize(900, 600);
    struct Case {
        const char* page;
        std::function<std::string(mui::MScreen&)> field;
    };
    const auto key = [](const char* k) { return [k](mui::MScreen&) { return std::string(k); }; };
    const auto row = [](const char* prefix, std::size_t at, bool pay) {
        return [prefix, at, pay](mui::MScreen& s) {
            auto* f = dynamic_cast<mui::DocForm*>(&s);
            if (!f) return std::string();
            const std::vector<int>& rows = pay ? f->pay_rows : f->item_rows;
            return at < rows.size() ? mui::row_key(prefix, rows[at]) : std::string();
        };
    };
    const Case cases[] = {
        {"new sale invoice, three lines and a payment", key("party")},
        {"new sale invoice, three lines and a payment", row("i", 2, false)},
        {"new sale invoice, three lines and a payment", row("pm", 1, true)},
        {"new sale invoice, three lines and a payment", row("pl", 0, true)},
        {"new party", key("state")},
        {"service", key("status")},
        {"sale", key("period")},
        {"payment-in against bills", key("party")},
    };
    const std::vector<Page> all = screens();
    for (const Case& c : cases) {
        const auto page =
            std::find_if(all.begin(), all.end(), [&](const Page& pg) { return std::string(pg.name) == c.page; });
        ASSERT_NE(page, all.end()) << c.page;
        bring_up(*page);
        auto* s = dynamic_cast<mui::MScreen*>(h.app().top_screen());
        ASSERT_TRUE(s) << c.page;
        const std::string field = c.field(*s);
        SCOPED_TRACE(std::string(c.page) + ": " + field);
        s->kit.focus_key(field);
        ASSERT_GE(s->kit.focused, 0);
        if (!s->kit.list_open) s->kit.open_list();
        h.repaint();
        ASSERT_TRUE(s->kit.list_open);
        EXPECT_GT(s->kit.choices.size(), 0u);
        const std::vector<std::string> found = faults();
        std::string lines;
        for (const std::string& f : found) lines += "\n  " + f;
        EXPECT_TRUE(found.empty()) << lines;
        if (!found.empty() && std::getenv("KP_LAYOUT_PNG"))
            h.save_png(std::string(std::getenv("KP_LAYOUT_PNG")) + "/list-" + field + ".png");
        s->kit.focus(-1);
        while (h.depth() > 1) h.app().pop();
    }
}

// A new invoice paid in more ways than its page holds above the bottom bar:
// the page scrolls instead of drawing under the bar. Tab brings the last
// payment line into view and a click there opens its list; the wheel
// scrolls back to the top; Save stays where it was all along.
TEST_F(LayoutWalk, NewInvoiceScrollsToItsLastPaymentLine) {
    for (const auto& [width, height] : {std::pair{900, 600}, std::pair{1024, 640}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        resize(width, height);
        const std::vector<Page> all = screens();
        bring_up(*std::find_if(all.begin(), all.end(), [](const Page& pg) {
            return std::string(pg.name) == "new sale invoice, three payment lines";
        }));
        auto* f = h.top<mui::DocForm>();
        ASSERT_TRUE(f);
        ASSERT_GT(f->scroll_max, 0) << "four payment lines fit at this size: the case shows nothing";
        const int band_bottom = height - 64, dx = h.app().sidebar_w;
        const std::string last = mui::row_key("pm", f->pay_rows.back());
        const mui::Field* way = f->kit.find(last);
        ASSERT_TRUE(way);
        EXPECT_LT(way->box[0], 0) << "the last line is under the bottom bar before it is reached";

        // Tab from the amount of the line before it.
        f->kit.focus_key(mui::row_key("pa", f->pay_rows[f->pay_rows.size() - 2]));
        h.repaint();
        h.press(plat::VK_TAB);
        h.repaint();
        ASSERT_EQ(f->kit.focused, f->index_of(last));
        ASSERT_GE(way->box[0], 0) << "the page followed the focus";
        EXPECT_GT(f->scroll, 0);
        EXPECT_LE(way->box[3], band_bottom);
        EXPECT_GE(way->box[1], 52);
        EXPECT_EQ(faults(), std::vector<std::string>{});

        // A click on the box (focus elsewhere first) focuses it again.
        f->kit.focus(-1);
        h.repaint();
        h.click(dx + (way->box[0] + way->box[2]) / 2, (way->box[1] + way->box[3]) / 2);
        h.repaint();
        EXPECT_EQ(f->kit.focused, f->index_of(last));
        f->kit.focus(-1);
        h.repaint();

        // The wheel goes back to the top: the party box shows again.
        h.move(dx + 300, 200);
        for (int i = 0; i < 20; ++i) h.wheel(120);
        h.repaint();
        EXPECT_EQ(f->scroll, 0);
        EXPECT_GE(f->kit.find("party")->box[0], 0);
        EXPECT_LT(way->box[0], 0);
        EXPECT_EQ(faults(), std::vector<std::string>{});
        while (h.depth() > 1) h.app().pop();
    }
}

// The payroll forms the salary page opens are keyboard-mode forms: at the
// narrowest window each keeps every label and value box inside it, the
// right column's fields going under the left one's.
TEST_F(LayoutWalk, PayrollFormsFitAt900By600) {
    resize(900, 600);
    App& a = h.app();
    const Page forms[] = {
        {"employee creation", [&a] { a.push(mui::make_emp_form(a, 0, [](std::int64_t) {})); }},
        {"salary slip", [&a] { a.push(mui::make_slip_form(a, 0, 0, 0)); }},
        {"advance", [&a] { a.push(mui::make_pay_form(a, 0, 0, 0)); }},
        {"salary payment", [&a] { a.push(mui::make_pay_form(a, 0, 202606, 0)); }},
    };
    for (const Page& form : forms) {
        SCOPED_TRACE(form.name);
        bring_up(form);
        ASSERT_GT(h.depth(), 1) << "the form opened";
        std::vector<std::string> found = faults(true);
        // And scrolled to its end, where the notes stand.
        if (auto* f = dynamic_cast<FormEditor*>(h.app().top_screen())) {
            h.repaint();  // the notes' lines are known once drawn
            f->scroll = std::max(0, f->content_height() - 400);
            h.repaint();
            for (std::string& more : faults(true)) found.push_back("scrolled to the end: " + more);
        }
        std::string all;
        for (const std::string& f : found) all += "\n  " + f;
        EXPECT_TRUE(found.empty()) << all;
        while (h.depth() > 1) h.app().pop();
    }
}

TEST_F(LayoutWalk, EveryScreenAt900By600) { walk(900, 600); }
TEST_F(LayoutWalk, EveryScreenAt1024By640) { walk(1024, 640); }
TEST_F(LayoutWalk, EveryScreenAt1280By800) { walk(1280, 800); }

}  // namespace
}  // namespace mlayout_test
