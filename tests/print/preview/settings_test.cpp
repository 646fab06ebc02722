// Print settings: values read with the table's defaults, the Print Settings
// menu from the company menu and its four section forms, saving a section in
// one piece, and the logo: only a PNG or JPEG picture within the size limits
// is taken, stored as PNG in Base64.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/app.h"
#include "foundation/db.h"
#include "platform/keys.h"
#include "platform/picture.h"
#include "print/files/xlsx.h"
#include "print/settings/print_settings.h"
#include "tests/print/preview/fixture.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/menu.h"

namespace print_screens_test {
namespace {

namespace fs = std::filesystem;

// Standard Base64 back to bytes (test side, to read the stored logo).
std::string from_base64(const std::string& text) {
    static const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The letters' 6-bit values are shifted into acc, and a byte is taken off whenever at least 8
    // bits wait. For "Zg==" Z is 25 and g is 32, so acc is 25 * 64 + 32 = 1632 with 12 bits
    // waiting; 1632 >> 4 = 102, the letter f, and 4 bits are left. Bits already taken stay in acc
    // and shift out at the top, which an unsigned number allows.
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const auto pos = abc.find(c);
        // The marker text is no picture, so a logo stored with a foreign character fails the
        // caller's picture_kind check.
        if (pos == std::string::npos) return "<bad base64>";
        acc = (acc << 6) | static_cast<unsigned>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// Opaque test picture whose red value is the pixel's index modulo 251, with green and blue at 255.
// Neighbouring pixels and rows differ, so a shifted or swapped row shows up when pixels are
// compared: in the 30 x 20 picture row 1 starts with red 30, and pixel 251 starts again at 0.
plat::Picture small_picture(int w, int h) {
    plat::Picture p;
    p.width = w;
    p.height = h;
    p.rgba.assign(static_cast<std::size_t>(w) * h * 4, 255);
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) p.rgba[i] = static_cast<std::uint8_t>(i / 4 % 251);
    return p;
}

// A PNG whose header claims w x h pixels (the pixel data is that of 1 x 1).
std::string png_claiming(int w, int h) {
    std::string png = plat::encode_png(small_picture(1, 1));
    // IHDR: length (4) at 8, type at 12, width at 16, height at 20, CRC after 13 data bytes.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        // Most significant byte first, as PNG stores its numbers: 5000 is 0x1388 and becomes 00 00
        // 13 88.
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(16, static_cast<std::uint32_t>(w));
    put32(20, static_cast<std::uint32_t>(h));
    // The checksum covers the type and the 13 data bytes, 17 bytes from 12, and stands right
    // behind them at 29. It has to be computed after both sizes are written; with the old value
    // the header could be refused as damaged before its size is looked at.
    put32(29, prt::crc32(png.substr(12, 17)));
    return png;
}

TEST(PrintSettingTable, DefaultsFitTheirKinds) {
    const auto& table = prt::print_settings();
    ASSERT_EQ(table.size(), 49u);
    std::set<std::string> keys;
    for (const prt::PrintSetting& s : table) {
        SCOPED_TRACE(s.key);
        EXPECT_TRUE(keys.insert(s.key).second) << "repeated key";
        if (s.kind == prt::kSettingYesNo) {
            EXPECT_TRUE(s.default_value == "Yes" || s.default_value == "No");
        }
        if (s.kind == prt::kSettingChoice) {
            const auto choices = prt::print_setting_choices(s.key);
            EXPECT_NE(std::find(choices.begin(), choices.end(), s.default_value), choices.end());
        }
        EXPECT_TRUE(s.column == 0 || s.section == "invoice");
    }
}

TEST(PrintSettingTable, Base64OfTheStandardVectors) {
    // The lengths 1 to 6 run through two, one and no padding signs. The last input holds a zero
    // byte, so it is built with its length; its 24 bits FF FE 00 split into 63, 63, 56 and 0,
    // which are the letters / / 4 A.
    const std::pair<std::string, const char*> cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(want);
        EXPECT_EQ(prt::base64_encode(in), want);
    }
}

class PrintSettingsTest : public OpenCompanyTest {
protected:
    FormEditor* form() { return h.top<FormEditor>(); }
    // The section form opened from the company menu (Alt+K, Print Settings).
    FormEditor* open_section(char hotkey) {
        h.alt('K');
        h.type("p");
        EXPECT_EQ(h.top_title(), "Print Settings");
        h.type(std::string(1, hotkey));
        return form();
    }
    // Writes the row by SQL so that a null value can be stored as a real NULL. Keys are passed
    // without the "prt." prefix, which is added here, while meta() and set_meta() in these tests
    // take the full key.
    void set_stored(const std::string& key, const char* value) {
        db::Statement st(app().books.db, "INSERT OR REPLACE INTO meta(k,v) VALUES(?,?)");
        st.bind_text("prt." + key);
        if (value) st.bind_text(value);
        else st.bind_null();
        st.run();
    }
};

TEST_F(PrintSettingsTest, WithoutAnOpenCompanyTheMenuSaysSo) {
    app().close_company();
    ASSERT_FALSE(app().company_open);
    const std::size_t depth = h.depth();
    prt::print_settings_menu(app());
    EXPECT_EQ(h.depth(), depth);
    EXPECT_EQ(h.status(), "No company is open");
    EXPECT_TRUE(h.status_error());
}

TEST_F(PrintSettingsTest, ReadsTheDefaultUnlessAValueIsStored) {
    struct Case {
        const char* name;
        const char* key;
        const char* stored;  // nullptr: NULL in the table; "<none>": no row
        const char* want;
        bool on;
    } cases[] = {
        {"never saved: first copy", "copy1", "<none>", "ORIGINAL FOR RECIPIENT", false},
        {"never saved: narration off", "narr", "<none>", "No", false},
        {"never saved: A4", "paper", "<none>", "A4", false},
        {"never saved: portrait", "rpt_orient", "<none>", "Portrait", false},
        {"never saved: one copy", "copies", "<none>", "1", false},
        {"cleared caption keeps the default", "sign", "", "Authorised Signatory", false},
        {"NULL reads as the default", "footer", nullptr, "This is a Computer Generated Invoice", false},
        {"stored caption", "sign", "Partner", "Partner", false},
        {"stored switch off", "sign_show", "No", "No", false},
        {"stored switch on", "narr", "Yes", "Yes", true},
        {"only Yes exactly is on", "narr", "yes", "yes", false},
        {"empty default stays empty", "title", "", "", false},
        {"unknown key", "no_such_key", "Yes", "Yes", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case without any stored print setting, so that the order of the cases does
        // not matter.
        db::exec_sql(app().books.db, "DELETE FROM meta WHERE k LIKE 'prt.%'");
        // The null test has to come first, as a std::string cannot be made from a null pointer.
        // Three states result: no row, a row holding NULL, and a row holding the text, which may
        // be empty.
        if (!c.stored || std::string(c.stored) != "<none>") set_stored(c.key, c.stored);
        EXPECT_EQ(prt::get_print_setting(app().books, c.key), c.want);
        EXPECT_EQ(prt::print_setting_on(app().books, c.key), c.on);
    }
    db::exec_sql(app().books.db, "DELETE FROM meta WHERE k LIKE 'prt.%'");
    EXPECT_EQ(prt::get_print_setting(app().books, "no_such_key"), "");
    EXPECT_TRUE(prt::print_setting_on(app().books, "logo_show"));
}

TEST_F(PrintSettingsTest, TheMenuOpensEachSectionForm) {
    // An empty keys list means the fields are not compared; a null note means the form must carry
    // no notes at all.
    struct Case {
        char hotkey;
        const char* title;
        int width;
        std::vector<std::string> keys;
        const char* note;
    } cases[] = {
        {'i', "Print Settings: Invoice", 1040, {}, "The logo is stored inside the company"},
        {'b', "Print Settings: Bank and Declaration", 700, {}, nullptr},
        {'l', "Print Settings: Ledger Account", 700, {"led_address", "led_details", "led_items", "led_narr", "led_pageno"}, nullptr},
        {'p', "Print Settings: Page and Reports", 700, {"paper", "rpt_orient", "rpt_company", "rpt_pageno", "rpt_printed"}, "paper size and orientation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        FormEditor* f = open_section(c.hotkey);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->title(), c.title);
        EXPECT_TRUE(f->popup);
        EXPECT_EQ(f->popup_width, c.width);
        if (!c.keys.empty()) {
            std::vector<std::string> got;
            for (const FormField& ff : f->fields) got.push_back(ff.key);
            // Compares the order as well as the set of fields; another test relies on it when it
            // takes fields[0] as the paper.
            EXPECT_EQ(got, c.keys);
        }
        if (c.note) {
            EXPECT_TRUE(h.drawn_text_contains(c.note));
        } else {
            EXPECT_TRUE(f->notes.empty());
        }
        h.press(plat::VK_ESCAPE);
        // The form has to be gone before the next case, because open_section returns whatever form
        // is on top.
        EXPECT_EQ(form(), nullptr);
    }
}

TEST_F(PrintSettingsTest, InvoiceFormShowsTheStartingValuesInTwoColumns) {
    app().books.set_meta("prt.narr", "Yes");
    app().books.set_meta("prt.sign", "");
    app().books.set_meta("prt.logo", "iVBORw0KGgo=");
    FormEditor* f = open_section('i');
    ASSERT_NE(f, nullptr);
    int right = 0;
    for (const FormField& ff : f->fields) right += ff.column == 1;
    EXPECT_EQ(right, 14);  // totals, signature and copies on the right
    // The logo field shows a word in place of the stored Base64 text. Saving that word back leaves
    // the stored logo alone, so opening and accepting the form does not lose it.
    EXPECT_EQ(f->values["logo"], "(kept)");
    EXPECT_EQ(f->values["narr"], "Yes");
    EXPECT_EQ(f->values["sign"], "Authorised Signatory");
    EXPECT_EQ(f->values["copies"], "1");
    for (const char* text : {"Header", "Totals and tax", "Copies", "ORIGINAL FOR RECIPIENT"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(h.drawn_text_contains(text));
    }
}

TEST_F(PrintSettingsTest, SavingTheReportFormStoresEverySettingOfIt) {
    FormEditor* f = open_section('p');
    ASSERT_NE(f, nullptr);
    // Paper: A5 picked from its list; orientation left; company name No.
    h.script("A5{ENTER}{ENTER}n{ENTER}");
    h.ctrl('A');
    EXPECT_EQ(form(), nullptr) << (form() ? form()->error : "");
    EXPECT_EQ(h.status(), "Print settings saved");
    EXPECT_EQ(meta("prt.paper"), "A5");
    EXPECT_EQ(meta("prt.rpt_orient"), "Portrait");  // stored although it is the default
    EXPECT_EQ(meta("prt.rpt_company"), "No");
    EXPECT_EQ(meta("prt.rpt_pageno"), "Yes");
    EXPECT_EQ(meta("prt.copies"), "<absent>");  // another section is not touched
    EXPECT_FALSE(prt::print_setting_on(app().books, "rpt_company"));
}

TEST_F(PrintSettingsTest, ChoiceFieldsOfferOnlyTheirLists) {
    FormEditor* f = open_section('p');
    ASSERT_NE(f, nullptr);
    std::vector<std::string> paper;
    for (const Opt& o : f->fields[0].list()) paper.push_back(o.text);
    EXPECT_EQ(paper, (std::vector<std::string>{"A4", "A5", "Letter"}));
    h.script("Tabloid{ENTER}");
    EXPECT_NE(f->values["paper"], "Tabloid");
}

TEST_F(PrintSettingsTest, ACaptionClearedOnTheFormStillPrintsItsDefault) {
    FormEditor* f = open_section('i');
    ASSERT_NE(f, nullptr);
    f->values["sign"] = "  ";
    f->values["sign_show"] = "No";
    f->values["title"] = "  Bill of Supply\t";
    h.ctrl('A');
    ASSERT_EQ(form(), nullptr) << (form() ? form()->error : "");
    EXPECT_EQ(meta("prt.sign"), "");
    EXPECT_EQ(meta("prt.title"), "Bill of Supply");
    // Clearing a caption does not remove it from print, since the empty text reads back as the
    // default; the switch sign_show is what can be turned off.
    EXPECT_EQ(prt::get_print_setting(app().books, "sign"), "Authorised Signatory");
    EXPECT_FALSE(prt::print_setting_on(app().books, "sign_show"));
}

class LogoTest : public PrintSettingsTest {
protected:
    std::string file(const std::string& name, const std::string& bytes) {
        const fs::path p = h.home() / name;
        testsupport::write_file(p, bytes);
        return p.string();
    }
    // Types the logo field's text into the invoice form (the title changed
    // too) and accepts; returns the form's message line ("" when it closed).
    std::string save_logo(const std::string& field) {
        FormEditor* f = open_section('i');
        if (!f) return "<no form>";
        f->values["logo"] = field;
        // A second changed field lets callers see that a refused logo keeps the rest of the
        // section from being stored too.
        f->values["title"] = "Changed";
        h.ctrl('A');
        FormEditor* still = form();
        if (!still) return "";
        // Copied before pop() takes the form away. Popping keeps a refused form from staying on
        // top for the next case.
        std::string err = still->error;
        app().pop();
        return err;
    }
};

TEST_F(LogoTest, OnlyAPngOrJpegWithinTheLimitsIsStoredAsPng) {
    const std::string png = plat::encode_png(small_picture(30, 20));
    const std::string jpeg = plat::encode_jpeg(small_picture(16, 12));
    std::string padded = png;  // bytes after the end chunk are never read
    // Fills the file to exactly the byte limit, and the next line goes one over, so both sides of
    // the limit are tested with the same 30 x 20 picture.
    padded.resize(prt::kLogoMaxBytes, '\0');
    std::string over = padded + "x";
    // Every file is written while the table is built, before the first case runs. 5000 x 5000 is
    // 25 million pixels, less than the 40 million that decode_picture allows by default, so that
    // case holds logos to a tighter limit of their own.
    struct Case {
        const char* name;
        std::string field;
        std::string error;  // empty: accepted
        int width = 0, height = 0;
    } cases[] = {
        {"png", file("a.png", png), "", 30, 20},
        {"jpeg", file("b.jpg", jpeg), "", 16, 12},
        {"quoted path", "\"" + file("c d.png", png) + "\"", "", 30, 20},
        {"exactly 2 MB", file("big.png", padded), "", 30, 20},
        {"one byte over 2 MB", file("over.png", over), "Logo file is larger than 2 MB; use a smaller picture"},
        {"not a picture", file("text.png", "just some text, not a picture"), "The logo must be a PNG or JPEG picture"},
        {"gif", file("x.gif", "GIF89a\x01\x00\x01\x00"), "The logo must be a PNG or JPEG picture"},
        {"cut short", file("cut.png", png.substr(0, png.size() / 2)), "Logo file: The picture is damaged or cut short"},
        {"too many pixels", file("huge.png", png_claiming(5000, 5000)), "Logo file: The picture is too large"},
        {"missing file", (h.home() / "nowhere.png").string(), "Cannot open the logo file: " + (h.home() / "nowhere.png").string()},
        {"one quote only", "\"", "Cannot open the logo file: \""},
        {"a folder", h.home().string(), "Cannot open the logo file: " + h.home().string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so that a refused case is not judged by what an accepted one before it
        // stored.
        app().books.set_meta("prt.logo", "");
        app().books.set_meta("prt.title", "");
        const std::string err = save_logo(c.field);
        if (!c.error.empty()) {
            // A search that may only match at position 0 is a test of the start: some messages go
            // on with details that the table does not spell out.
            EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
            // Nothing of the section was stored.
            EXPECT_EQ(meta("prt.logo"), "");
            EXPECT_EQ(meta("prt.title"), "");
            continue;
        }
        ASSERT_EQ(err, "");
        EXPECT_EQ(meta("prt.title"), "Changed");
        const std::string stored = from_base64(meta("prt.logo"));
        EXPECT_EQ(plat::picture_kind(stored), plat::PictureKind::Png);
        const plat::Picture back = plat::decode_picture(stored);
        EXPECT_EQ(back.width, c.width);
        EXPECT_EQ(back.height, c.height);
        // A PNG keeps its pixels exactly.
        if (std::string(c.name) != "jpeg") {
            EXPECT_EQ(back.rgba, small_picture(c.width, c.height).rgba);
        }
    }
}

TEST_F(LogoTest, NoneRemovesTheLogoAndKeptOrEmptyKeepIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"none", ""}, {"  NONE ", ""}, {"None", ""}, {"(kept)", "STORED"}, {"", "STORED"}, {"   ", "STORED"},
    };
    for (const auto& [field, want] : cases) {
        SCOPED_TRACE(field);
        // Not a picture on purpose: it must come back unchanged, which shows that keeping the logo
        // neither decodes nor encodes it again.
        app().books.set_meta("prt.logo", "STORED");
        EXPECT_EQ(save_logo(field), "");
        EXPECT_EQ(meta("prt.logo"), want);
    }
}

}  // namespace
}  // namespace print_screens_test
