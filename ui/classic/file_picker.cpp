// The in-app file picker: a menu per folder, rebuilt in place as the user
// goes into a sub-folder or up, that hands the chosen file's path on.
#include "ui/classic/file_picker.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "foundation/text.h"
#include "ui/classic/menu.h"

namespace classic {

namespace fs = std::filesystem;

// Sub-folders and files are gathered in separate lists because directory order is unspecified;
// each list is sorted on its own, byte by byte, so "Zoo" comes before "apple".
std::vector<std::string> folder_entries(const std::string& folder, const std::vector<std::string>& extensions) {
    std::vector<std::string> folders, files;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) throw std::runtime_error("Cannot read the folder " + folder);
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // A separate error code keeps a failed type query from ending the walk; an entry whose
        // type cannot be read is treated as a file.
        std::error_code kind_ec;
        if (it->is_directory(kind_ec)) {
            folders.push_back(name + "/");
            continue;
        }
        // Only the entry's extension is lowered: "Data.JSON" matches ".json", but ".JSON" in the
        // wanted list would match nothing.
        const std::string ext = lower(it->path().extension().string());
        if (extensions.empty() || std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
            files.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    std::vector<std::string> out;
    const fs::path path(folder);
    // "/" is its own parent, so the root gets no ".."; a bare relative name such as "docs" has no
    // parent path and gets none either.
    if (path.has_parent_path() && path.parent_path() != path) out.push_back("..");
    out.insert(out.end(), folders.begin(), folders.end());
    out.insert(out.end(), files.begin(), files.end());
    return out;
}

namespace {

// Shared by the rows of every menu in one walk, so it outlives the choose_file call that made it.
struct PickerState {
    std::string title;
    std::vector<std::string> extensions;
    std::function<void(const std::string&)> chosen;
};

void show_folder(App& app, const std::shared_ptr<PickerState>& state, const std::string& folder) {
    std::vector<std::string> entries;
    try {
        // Read before any menu is built, so a folder that cannot be listed shows its message and
        // pushes nothing.
        entries = folder_entries(folder, state->extensions);
    } catch (const std::exception& ex) {
        app.show_message(ex.what(), true);
        return;
    }
    App* a = &app;
    MenuRows rows;
    for (const std::string& e : entries) {
        const fs::path at = e == ".." ? fs::path(folder).parent_path() : fs::path(folder) / e;
        // The slash only marks a folder. Kept in the path it would break "..", since the parent of
        // "/a/b/" is "/a/b", the same folder.
        const std::string path = e.back() == '/' ? at.string().substr(0, at.string().size() - 1) : at.string();
        const bool is_folder = e == ".." || e.back() == '/';
        rows.push_back({e, [a, state, path, is_folder] {
                            // The old menu goes before the next is pushed, so the walk never
                            // stacks menus and Esc leaves the picker from any depth.
                            a->pop();
                            if (is_folder)
                                show_folder(*a, state, path);
                            else
                                state->chosen(path);
                        }});
    }
    // Reached only where there is no ".." row either, such as an empty root.
    if (rows.empty()) rows.push_back({"(no files here)", [a] { a->pop(); }});
    std::unique_ptr<MenuScreen> menu = make_menu(state->title + "  -  " + folder, rows, true);
    menu->width = 640;
    app.push(std::move(menu));
}

}  // namespace

void choose_file(App& app, const std::string& title, const std::string& folder,
                 const std::vector<std::string>& extensions, std::function<void(const std::string& path)> chosen) {
    auto state = std::make_shared<PickerState>();
    state->title = title;
    state->extensions = extensions;
    state->chosen = std::move(chosen);
    show_folder(app, state, folder);
}

}  // namespace classic
