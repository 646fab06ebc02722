#!/usr/bin/env bash
# The company road on the real program, played by a key script without a
# display (the same keys as company_path_test.cpp): create a company with its
# State, GSTIN and books beginning, set its features and GST details, leave it,
# create a second one, switch back, alter it and delete it by typing its name.
# Then only the second company is left in the data folder and the kept copy
# of the deleted one opens in the sqlite3 tool, whole, with what was typed.
# Usage: company_script_test.sh <kestoplen>
set -euo pipefail
exe=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export KESTOPLEN_HOME="$tmp/home"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
mkdir -p "$KESTOPLEN_HOME"
printf 'Mode=Tally\r\nBackup=%s\r\n' "$tmp/kept copies" > "$KESTOPLEN_HOME/KestoPlen.ini"
printf '%s' \
  '%cScript Co{ENTER}{ENTER}{ENTER}{ENTER}Maharashtra{ENTER}{ENTER}{ENTER}Pune{ENTER}{ENTER}{ENTER}' \
  '27AAPFU0939F1ZV{ENTER}{ENTER}1-4-26{ENTER}1-5-26{ENTER}^a{WAIT}y' \
  '{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}' \
  'y{ENTER}y{ENTER}^a^a{WAIT}{F3}{ENTER}{WAIT}%cOther Co^an{WAIT}{F3}{ENTER}{WAIT}' \
  '%{F3}{ENTER}Script Co Mailing{ENTER}^a{WAIT}%{F3}%d  script CO {ENTER}y{WAIT}{ESC}y' > "$tmp/script.txt"
timeout 60 "$exe" --play "$tmp/script.txt"
done_text=$(cat "$tmp/script.txt.done" 2>/dev/null || echo missing)
case "$done_text" in
  done*) ;;
  *) echo "the script did not finish: '$done_text'" >&2; exit 1 ;;
esac
left=$(for d in "$KESTOPLEN_HOME"/Data/*/; do sqlite3 -readonly "$d/books.db" "SELECT v FROM meta WHERE k='name'"; done)
if [ "$left" != "Other Co" ]; then
  echo "expected only Other Co in the data folder, found: $left" >&2
  exit 1
fi
copy=$(find "$tmp/kept copies" -name 'Script Co (deleted *).db')
if [ -z "$copy" ]; then
  echo "no kept copy of Script Co" >&2
  ls -la "$tmp/kept copies" >&2 || true
  exit 1
fi
check() {  # check <sql> <expected>
  local got
  got=$(sqlite3 -readonly "$copy" "$1")
  if [ "$got" != "$2" ]; then
    echo "$1: expected '$2', got '$got'" >&2
    exit 1
  fi
}
check "PRAGMA integrity_check" ok
check "SELECT v FROM meta WHERE k='name'" "Script Co"
check "SELECT v FROM meta WHERE k='mailing'" "Script Co Mailing"
check "SELECT v FROM meta WHERE k='state'" "Maharashtra"
check "SELECT v FROM meta WHERE k='gstin'" "27AAPFU0939F1ZV"
check "SELECT v FROM meta WHERE k='books_from'" "20260501"
check "SELECT v FROM meta WHERE k='f_gst'" "1"
case "$(basename "$copy")" in
  "Script Co (deleted $(date +%-d-%b-%y)).db") ;;
  *) echo "unexpected name of the copy: $copy" >&2; exit 1 ;;
esac
