#pragma once
// Where the program keeps its files.
//
// Data, Exports, Backups, KestoPlen.ini, crash.log and session.dat live in one
// home folder: $KESTOPLEN_HOME when set, else $XDG_DATA_HOME/KestoPlen, else
// ~/.local/share/KestoPlen.
#include <string>

std::string kestoplen_home();

// The folder of the running program file (empty when it cannot be found).
std::string program_file_dir();

// a + "/" + b, with exactly one separator.
std::string join_path(const std::string& a, const std::string& b);
