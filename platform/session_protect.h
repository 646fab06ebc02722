#pragma once
// Protection of the online sign-in session file (session.dat).
//
// The session text is sealed with a secret key that only this user can read:
// a random 32-byte key kept in "session.key" (mode 0600) inside the program's
// per-user folder (mode 0700). The sealed file holds a short tag, a random
// nonce and the authenticated ciphertext; the plain text never reaches disk.
#include <string>

// The program's per-user folder: $KESTOPLEN_HOME when set, else
// $XDG_DATA_HOME/KestoPlen, else ~/.local/share/KestoPlen. Not created here.
// Empty when there is no home folder at all (never a shared folder like /tmp).
std::string session_home_dir();

// Path of the key file inside session_home_dir().
std::string session_key_path();

// Seals `bytes` and writes them to `path`, replacing the file as a whole (a
// temporary file in the same folder is renamed over it). Creates the file's
// folder (0700) and the key when missing. Returns false, and leaves any
// earlier file as it was, when anything fails. Never throws.
bool protect_session(const std::string& path, const std::string& bytes);

// Opens a file written by protect_session with this user's key. Returns false
// when the file is missing, damaged, or sealed with another key.
bool unprotect_session(const std::string& path, std::string& bytes);
