// Sharing a message (and a PDF) with a phone number through WhatsApp: the
// number and the link, the file handed over on the clipboard, and what the
// user is told. The user pastes the file into the chat; nothing here ever
// types into another program's window.
#include <filesystem>
#include <string>

#include "app/app.h"
#include "platform/platform.h"
#include "ui/modern/helpers.h"

namespace mui {

namespace {

constexpr const char* kWhatsAppWebHost = "api.whatsapp.com";

}  // namespace

std::string whatsapp_number(const std::string& phone) {
    std::string digits;
    for (const char c : phone)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.size() == 11 && digits[0] == '0') digits.erase(0, 1);
    if (digits.size() == 10) digits = "91" + digits;
    return digits;
}

std::string whatsapp_link(const std::string& digits, const std::string& text, bool app_link,
                          const std::string& host) {
    std::string link = app_link ? "whatsapp://send?" : "https://" + (host.empty() ? kWhatsAppWebHost : host) + "/send?";
    if (!digits.empty()) link += "phone=" + digits + "&";
    return link + "text=" + url_encode(text);
}

bool copy_file_to_clipboard(plat::Platform* window, const std::string& path) {
    return window && !path.empty() && window->set_clipboard_files({path});
}

namespace {

// "PDF saved in the Exports folder as <name>" for a file in that folder,
// "PDF saved as <path>" for any other, "" for none.
std::string saved_pdf_note(const std::string& file, const std::string& exports_dir) {
    if (file.empty()) return {};
    const std::filesystem::path path(file);
    if (!exports_dir.empty() && path.parent_path() == std::filesystem::path(exports_dir))
        return "PDF saved in the Exports folder as " + path.filename().string();
    return "PDF saved as " + file;
}

}  // namespace

void share_whatsapp(App& app, const std::string& phone, const std::string& text, const std::string& file) {
    const std::string digits = whatsapp_number(phone);
    const bool app_link = !plat::default_scheme_handler("whatsapp").empty();
    const std::string link = whatsapp_link(digits, text, app_link, app.whatsapp_host);
    const bool file_copied = !file.empty() && copy_file_to_clipboard(app.window, file);
    const std::string saved = saved_pdf_note(file, app.exports_dir);
    if (!app.window || !app.window->open_external(link)) {
        if (app.window) app.window->set_clipboard_text(text);
        app.show_message("Could not open WhatsApp - the message is copied, paste it in WhatsApp" +
                             (saved.empty() ? std::string() : "; " + saved),
                         true);
        return;
    }
    // What was asked of the desktop: the WhatsApp program when one is set up
    // for its links, else WhatsApp Web in the browser.
    std::string said = app_link ? "WhatsApp opened" : "No WhatsApp program here: WhatsApp Web opened in the browser";
    said += digits.empty() ? std::string(" - choose the contact") : " for +" + digits;
    if (file_copied)
        said += " - Ctrl+V in the chat attaches the PDF (" + saved + ")";
    else if (!saved.empty())
        said += " - attach the PDF yourself: " + saved;
    app.show_message(said);
}

}  // namespace mui
