// The Print Settings menu and its four section forms, the saving of a
// section in one savepoint, and the logo check: a logo file is taken only
// when it is a PNG or JPEG picture that decodes within a pixel limit, and it
// is stored re-encoded as PNG.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/app.h"
#include "app/joins.h"
#include "foundation/db.h"
#include "foundation/text.h"
#include "platform/picture.h"
#include "print/settings/print_settings.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/form_editor.h"

namespace prt {

namespace {

// The logo field's value while a logo is stored (the picture is never shown as text).
const char kLogoKept[] = "(kept)";

// A logo of more pixels than this is refused (4096 x 4096): far beyond what a
// letterhead needs, and it keeps the decoded picture within 64 MB.
constexpr long long kLogoMaxPixels = 4096LL * 4096LL;

// Form units of the fields by kind.
constexpr int kTextWidth = 280;
constexpr int kListWidth = 120;
constexpr int kYesNoWidth = 70;

std::string read_logo_file(const std::string& path) {
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open()) throw std::runtime_error("Cannot open the logo file: " + path);
    std::string bytes;
    char buf[65536];
    while (in) {
        in.read(buf, sizeof buf);
        bytes.append(buf, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kLogoMaxBytes) throw std::runtime_error("Logo file is larger than 2 MB; use a smaller picture");
    }
    if (in.bad()) throw std::runtime_error("Cannot open the logo file: " + path);
    return bytes;
}

// The value to store under "prt.logo" for the field's text: empty for
// "none", else the checked picture as PNG in Base64. `keep` is set when the
// field leaves the stored logo as it is (empty or "(kept)").
std::string logo_value(const std::string& field, bool& keep) {
    keep = false;
    const std::string v = trim(field);
    if (lower(v) == "none") return {};
    if (v.empty() || v == kLogoKept) {
        keep = true;
        return {};
    }
    std::string path = v;
    if (path.size() > 1 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    return base64_encode(logo_png_of(read_logo_file(path)));
}

}  // namespace

std::string logo_png_of(const std::string& file_bytes) {
    if (plat::picture_kind(file_bytes) == plat::PictureKind::Unknown)
        throw std::runtime_error("The logo must be a PNG or JPEG picture");
    try {
        return plat::encode_png(plat::decode_picture(file_bytes, kLogoMaxPixels));
    } catch (const plat::PictureError& e) {
        throw std::runtime_error(std::string("Logo file: ") + e.what());
    }
}

void print_settings_menu(App& app) {
    // The settings belong to a company's data.
    if (!app.company_open || !app.books.db.is_open()) {
        app.show_message("No company is open", true);
        return;
    }
    struct Entry {
        const char* label;
        const char* section;
        const char* title;
    };
    static const Entry kEntries[] = {
        {"#Vouchers", "", ""},
        {"Invoice / voucher print", "invoice", "Invoice"},
        {"Bank details and declaration", "bank", "Bank and Declaration"},
        {"#Reports", "", ""},
        {"Ledger Account print", "ledger", "Ledger Account"},
        {"Page size and reports", "report", "Page and Reports"},
    };
    MenuRows rows;
    for (const Entry& e : kEntries) {
        std::function<void()> act;
        if (*e.section) {
            std::string section = e.section, title = e.title;
            act = [&app, section, title] {
                app.pop();
                print_section(app, section, title);
            };
        }
        rows.push_back({e.label, std::move(act)});
    }
    if (auto menu = make_menu(app, "Print Settings", std::move(rows), true)) app.push(std::move(menu));
}

void print_section(App& app, const std::string& section, const std::string& title) {
    auto form = std::make_unique<FormEditor>();
    form->title_text = "Print Settings: " + title;
    form->popup = true;
    bool two_columns = false;
    for (const PrintSetting& s : print_settings()) {
        if (s.section != section) continue;
        int kind = classic::kText, width = kTextWidth;
        if (s.kind == kSettingYesNo) kind = classic::kYesNo, width = kYesNoWidth;
        if (s.kind == kSettingChoice) kind = classic::kList, width = kListWidth;
        FormField f(s.key, s.label, kind, s.column);
        f.heading = s.heading;
        f.width = width;
        if (s.kind == kSettingChoice) {
            auto choices = print_setting_choices(s.key);
            f.list = [choices] {
                std::vector<Opt> out;
                for (const std::string& c : choices) out.push_back(Opt{c});
                return out;
            };
            f.list_title = s.label;
        }
        form->fields.push_back(std::move(f));
        if (s.column == 1) two_columns = true;

        std::string value;
        if (s.key == "logo")
            value = app.books.get_meta("prt.logo").empty() ? "" : kLogoKept;
        else if (s.kind == kSettingYesNo)
            value = print_setting_on(app.books, s.key) ? "Yes" : "No";
        else
            value = get_print_setting(app.books, s.key);
        form->values[s.key] = value;
    }
    if (two_columns) {
        form->popup_width = 1040;
        form->label_width = 210;
        form->right_x = 540;
        form->right_label_width = 180;
    } else {
        form->popup_width = 700;
        form->label_width = 300;
    }
    if (section == "invoice")
        form->notes = {"The logo is stored inside the company, so it syncs to other computers with the books."};
    if (section == "report")
        form->notes = {"On a printer, paper size and orientation go with the job to the chosen printer."};
    form->show_notes = !form->notes.empty();
    form->on_accept = [&app, section](FormEditor& f) { save_print_settings(app, section, f); };
    app.push(std::move(form));
}

void save_print_settings(App& app, const std::string& section, FormEditor& form) {
    // The logo is read and checked before anything is written, and the whole
    // section is stored in one savepoint: a failure stores nothing.
    db::Transaction tx(app.books.db);
    for (const PrintSetting& s : print_settings()) {
        if (s.section != section) continue;
        const std::string field = form.values.count(s.key) ? form.values.at(s.key) : std::string();
        if (s.key == "logo") {
            bool keep = false;
            std::string v = logo_value(field, keep);
            if (!keep) app.books.set_meta("prt.logo", v);
            continue;
        }
        app.books.set_meta("prt." + s.key, trim(field));
    }
    tx.commit();
    app.pop();
    app.show_message("Print settings saved");
}

}  // namespace prt
