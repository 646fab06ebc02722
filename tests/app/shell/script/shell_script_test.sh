#!/usr/bin/env bash
# Opens a company in the real program through a key script, asks for the
# working place (Ctrl+B), answers No to Ctrl+F3, backs the company up through
# the data menu (Alt+Y, B) into a folder with an apostrophe in its name,
# restores that backup as a new company (Alt+Y, R), which closes the open one,
# and quits. Then the backup, the restored company and the automatic copies
# (the daily one and the one made on closing) must be whole for the sqlite3
# tool.
# Usage: shell_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export KESTOPLEN_HOME="$tmp/home"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
mkdir -p "$KESTOPLEN_HOME/Data"
auto="$tmp/it's auto backup"
backups="$tmp/it's my backups"
printf 'Mode=Tally\r\nBackup=%s\r\nAutoBackup=%s\r\nAutoBackupKeep=5\r\n' "$backups" "$auto" \
  > "$KESTOPLEN_HOME/KestoPlen.ini"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
printf 'script{ENTER}{WAIT}^b{WAIT}^{F3}n{WAIT}%%yb{WAIT}^a{WAIT}y{WAIT}{WAIT}%%yr{WAIT}^a{WAIT}{ENTER}{WAIT}y{WAIT}{WAIT}{ESC}y' \
  > "$tmp/script.txt"
timeout 60 "$exe" --play "$tmp/script.txt"
done_text=$(cat "$tmp/script.txt.done" 2>/dev/null || echo missing)
case "$done_text" in
  done*) ;;
  *) echo "the script did not finish: '$done_text'" >&2; exit 1 ;;
esac
folder="$auto/Script_Shell_Traders-$(basename "$(dirname "$db")")"
count=$(find "$folder" -name '*.db' | wc -l)
if [ "$count" != 2 ]; then
  echo "expected the daily and the closing copy, found $count" >&2
  ls -la "$folder" >&2 || true
  exit 1
fi
for f in "$folder"/*.db; do
  ok=$(sqlite3 -readonly "$f" "PRAGMA integrity_check")
  name=$(sqlite3 -readonly "$f" "SELECT v FROM meta WHERE k='name'")
  if [ "$ok" != ok ] || [ "$name" != "Script Shell Traders" ]; then
    echo "bad copy $f: '$ok' '$name'" >&2
    exit 1
  fi
done
backup=$(find "$backups" -name '*.db')
if [ -z "$backup" ] || [ "$(sqlite3 -readonly "$backup" "PRAGMA integrity_check")" != ok ]; then
  echo "no whole backup in $backups" >&2
  ls -la "$backups" >&2 || true
  exit 1
fi
restored="$KESTOPLEN_HOME/Data/500000/books.db"
if [ "$(sqlite3 -readonly "$restored" "SELECT v FROM meta WHERE k='name'")" != "Script Shell Traders" ] ||
   [ "$(sqlite3 -readonly "$restored" "PRAGMA integrity_check")" != ok ]; then
  echo "the backup was not restored as company 500000" >&2
  ls -la "$KESTOPLEN_HOME/Data" >&2
  exit 1
fi
day=$(sqlite3 -readonly "$db" "SELECT v FROM meta WHERE k='cfg.autobackup_day'")
if [ "$day" != "$(date +%Y%m%d)" ]; then
  echo "the day of the automatic backup was not kept: '$day'" >&2
  exit 1
fi
