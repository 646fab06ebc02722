#pragma once
// Where the program keeps its files.
//
// Data, Exports, Backups, KestoPlen.ini, crash.log and session.dat live in one
// home folder: $KESTOPLEN_HOME when set, else $XDG_DATA_HOME/KestoPlen, else
// ~/.local/share/KestoPlen.
#include <string>

// With no HOME the account's home folder from the user database is used;
// with neither, "KestoPlen cannot find your home folder: ..." is thrown (the
// books are never put in a shared folder such as /tmp).
std::string kestoplen_home();

// The rule of kestoplen_home from its inputs: $KESTOPLEN_HOME, $XDG_DATA_HOME,
// $HOME and the account's home folder.
std::string home_from(const std::string& kestoplen_home, const std::string& xdg_data_home,
                      const std::string& home, const std::string& account_home);

// The folder of the running program file (empty when it cannot be found).
std::string program_file_dir();

// a + "/" + b, with exactly one separator.
std::string join_path(const std::string& a, const std::string& b);
