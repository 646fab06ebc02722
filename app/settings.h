#pragma once
// The installation-wide settings file KestoPlen.ini.
//
// Plain UTF-8 text, one key=value pair per line (keys case-sensitive, no
// blanks around "="), CR LF line ends when written, LF alone accepted when
// read. Per-company settings live in the company's meta table instead.
#include <string>

// The settings values. App derives from this, so the fields are App fields.
struct AppSettings {
    std::string data_dir;         // Data: folder of the company folders
    std::string backups_dir;      // Backup: folder of backups
    std::string theme = "Kesto";  // Theme: palette name
    bool dark = false;            // Dark: dark variant ("Yes" only)
    bool sounds = true;           // Sounds: beeps and chime (off only for "No")
    bool groups_enabled = true;   // Groups: business groups offered (off only for "No")
    std::string auto_backup;      // AutoBackup: automatic-backup setting
    int auto_backup_keep = 30;    // AutoBackupKeep: kept automatic backups, at least 1
    bool classic_mode = false;    // Mode: "Tally" = keyboard mode, else Modern
    std::string gst_portal;       // GstPortal: services address of the GST portal; empty: the public one
    std::string whatsapp_host;    // WhatsAppHost: host of the WhatsApp web link; empty: api.whatsapp.com
    // The online-company server (all empty: no server is set up). Addresses
    // must be https; the keys are the services' public API keys, no secrets.
    std::string online_auth_url;  // OnlineAuth: base address of the sign-in service
    std::string online_auth_key;  // OnlineAuthKey: its API key
    std::string online_rpc_url;   // OnlineRpc: address of the remote-procedure endpoint
    std::string online_rpc_key;   // OnlineRpcKey: its API key
    std::string online_ca;        // OnlineCA: PEM bundle of the authorities to trust instead of the system's
};

// Reads the settings file into `s`, over the values already there (the
// defaults). A missing or unreadable file changes nothing.
void read_settings_file(const std::string& path, AppSettings& s);

// Applies one line of the file (already trimmed or not) to `s`.
void apply_settings_line(std::string_view line, AppSettings& s);

// The whole file text as the program writes it.
std::string settings_file_text(const AppSettings& s);

// Replaces the file at `path` by `text` so that a crash or a full disk never
// leaves it half written: the text goes to a temporary file beside it, is
// flushed to the disk and then renamed over the old file. Returns false when
// any step fails (the old file is then untouched).
bool replace_file_atomically(const std::string& path, const std::string& text);
