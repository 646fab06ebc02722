#!/usr/bin/env bash
# Restores, through the data menu of the real program (Alt+Y, R, Ctrl+A to
# accept the folder, Enter on the backup, Y), a backup that has a WAL with a
# committed change beside it, as copying a company's files while it was in
# use leaves them. Then the sqlite3 tool must find the change in the restored
# company, sha256sum must find every file of the backup's folder as it was,
# and stat must find the new company its owner's only (0600 file, 0700
# folder) although the backup was 0644 and the umask 0.
# Usage: restore_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
. "$(dirname "$0")/../../../support/play_home.sh"
backups="$tmp/it's my backups"
mkdir -p "$backups" "$tmp/elsewhere"
printf 'Mode=Tally\r\nBackup=%s\r\n' "$backups" > "$KESTOPLEN_HOME/KestoPlen.ini"
db=$("$make_company" "$tmp/elsewhere")
sqlite3 "$db" >/dev/null <<SQL
PRAGMA journal_mode=WAL;
PRAGMA wal_autocheckpoint=0;
UPDATE meta SET v='Committed In WAL' WHERE k='city';
.shell cp "$db" "$backups/shop.db"; cp "$db-wal" "$backups/shop.db-wal"
SQL
if [ ! -s "$backups/shop.db-wal" ]; then
  echo "the backup was made without its WAL" >&2
  exit 1
fi
if [ -n "$(sqlite3 "file:$backups/shop.db?immutable=1" "SELECT v FROM meta WHERE k='city' AND v='Committed In WAL'")" ]; then
  echo "the change is in the backup's main file already: nothing to test" >&2
  exit 1
fi
chmod 0644 "$backups"/*
before=$(cd "$backups" && sha256sum -- * | sort)

printf '%%yr{WAIT}^a{WAIT}{ENTER}{WAIT}y{WAIT}{WAIT}{ESC}y' > "$tmp/script.txt"
(umask 0 && play "$tmp/script.txt" 60)

after=$(cd "$backups" && sha256sum -- * | sort)
if [ "$before" != "$after" ]; then
  printf 'the backup folder changed:\nbefore:\n%s\nafter:\n%s\n' "$before" "$after" >&2
  exit 1
fi
restored="$KESTOPLEN_HOME/Data/500000/books.db"
if [ ! -f "$restored" ]; then
  echo "the backup was not restored as company 500000" >&2
  ls -laR "$KESTOPLEN_HOME/Data" >&2
  exit 1
fi
city=$(sqlite3 -readonly "$restored" "SELECT v FROM meta WHERE k='city'")
name=$(sqlite3 -readonly "$restored" "SELECT v FROM meta WHERE k='name'")
ok=$(sqlite3 -readonly "$restored" "PRAGMA integrity_check")
if [ "$city" != "Committed In WAL" ] || [ "$name" != "Script Shell Traders" ] || [ "$ok" != ok ]; then
  echo "restored company: city '$city', name '$name', integrity '$ok'" >&2
  exit 1
fi
modes="$(stat -c %a "$restored") $(stat -c %a "$(dirname "$restored")")"
if [ "$modes" != "600 700" ]; then
  echo "the restored company is not its owner's only: $modes" >&2
  exit 1
fi
left=$(ls -A "$(dirname "$restored")")
if [ "$left" != books.db ]; then
  echo "the company folder holds more than books.db: $left" >&2
  exit 1
fi
