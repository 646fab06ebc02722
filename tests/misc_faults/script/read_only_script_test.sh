#!/usr/bin/env bash
# Plays the read-only road on the real program: a company whose folder cannot
# be written (the immutable mark as root, the permission bits otherwise) is
# opened from the company list, its Balance Sheet shown and exported, the
# vouchers and the ledger creation tried, the program left. The export must be
# in the Exports folder, and the company's folder exactly as before: the same
# files, books.db byte for byte.
# Usage: read_only_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
source "$(dirname "$0")/../../support/play_home.sh"
stand_in_opener
fail() { echo "$1" >&2; [ -f "$KESTOPLEN_HOME/crash.log" ] && cat "$KESTOPLEN_HOME/crash.log" >&2; exit 1; }
db=$("$make_company" "$KESTOPLEN_HOME/Data")
folder=$(dirname "$db")

unlock() { chattr -i "$folder" "$folder"/* 2>/dev/null || chmod -R u+w "$folder" 2>/dev/null || true; }
trap 'unlock; rm -rf "$tmp"' EXIT
if [ "$(id -u)" = 0 ]; then
  chattr +i "$folder"/* "$folder" 2>/dev/null || { echo "this file system has no immutable mark: skipped"; exit 0; }
else
  chmod a-w "$folder"/* "$folder"
fi
before_sum=$(sha256sum "$db" | cut -d' ' -f1)
before_list=$(ls -A "$folder")

s='{WAIT}{ENTER}{WAIT}'
# The Balance Sheet, exported with the form's defaults.
s+='b{WAIT}%e{WAIT}^a{WAIT}{ESC}{WAIT}'
# The vouchers (one Esc leaves the new voucher for the home menu) and a new
# ledger: refused, nothing is written; Esc asks to leave the refused ledger
# form, Yes leaves it.
s+='v{WAIT}{ESC}{WAIT}'
s+='c{WAIT}l{WAIT}Kiran Textiles{ENTER}{ENTER}Sundry Debtors{ENTER}^a{WAIT}{ESC}{WAIT}y{WAIT}{ESC}{WAIT}'
s+='{ESC}{WAIT}y'
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"

ls "$KESTOPLEN_HOME"/Exports/* >/dev/null 2>&1 || fail "nothing was exported: the company did not open"
[ "$(sha256sum "$db" | cut -d' ' -f1)" = "$before_sum" ] || fail "books.db was written"
[ "$(ls -A "$folder")" = "$before_list" ] || fail "files appeared beside books.db: $(ls -A "$folder" | tr '\n' ' ')"
unlock
got=$(sqlite3 -batch -noheader "$db" "SELECT COUNT(*) FROM ledgers WHERE name='Kiran Textiles'")
[ "$got" = 0 ] || fail "the ledger was created"
echo "read-only road played: exported $(ls "$KESTOPLEN_HOME"/Exports | head -1), books.db unchanged"
