#!/usr/bin/env bash
# Opens a company in the real program through a key script, asks for the
# working place (Ctrl+B), shuts it with Ctrl+F3 (No first, then Yes) and quits.
# The automatic backup folder of the settings file must then hold the daily
# copy and the copy made on closing, both whole for the sqlite3 tool.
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
printf 'Mode=Tally\r\nAutoBackup=%s\r\nAutoBackupKeep=5\r\n' "$auto" > "$KESTOPLEN_HOME/KestoPlen.ini"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
printf 'script{ENTER}{WAIT}^b{WAIT}^{F3}n{WAIT}{WAIT}^{F3}y{WAIT}{WAIT}{ESC}y' > "$tmp/script.txt"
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
day=$(sqlite3 -readonly "$db" "SELECT v FROM meta WHERE k='cfg.autobackup_day'")
if [ "$day" != "$(date +%Y%m%d)" ]; then
  echo "the day of the automatic backup was not kept: '$day'" >&2
  exit 1
fi
