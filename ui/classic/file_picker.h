#pragma once
// The in-app file picker of the classic mode: a menu of one folder's
// sub-folders and the files of the wanted kinds, walked with Enter (a folder
// opens, ".." goes up) until a file is chosen. Imports use it to ask for the
// file they read.
#include <functional>
#include <string>
#include <vector>

class App;

namespace classic {

// The entries of a folder as the picker lists them: ".." unless the folder is
// the root, then the sub-folders (name + "/") and then the files whose
// extension is one of `extensions` (lower case with the dot, e.g. ".json";
// compared without regard to case; empty: every file), each group by name.
// Hidden entries (a leading dot) are left out. Throws "Cannot read the folder
// " + folder when it cannot be listed.
std::vector<std::string> folder_entries(const std::string& folder, const std::vector<std::string>& extensions);

// Pushes the picker on `folder`; when a file is chosen the picker closes and
// `chosen` gets the file's full path. Esc closes it and nothing happens.
void choose_file(App& app, const std::string& title, const std::string& folder,
                 const std::vector<std::string>& extensions, std::function<void(const std::string& path)> chosen);

}  // namespace classic
