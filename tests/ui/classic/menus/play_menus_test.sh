#!/usr/bin/env bash
# The real program driven by a key script without a display: the company list,
# Enter on the company, its home menu, Alt+G for the go-to picker, Esc back to
# the home menu, F2 to change the working date there, Esc and Yes to quit.
# The new working date in the company's database (read with sqlite3) shows
# that the keys after the go-to picker reached the home menu again.
# Usage: play_menus_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export KESTOPLEN_HOME="$tmp/home"
# The keyboard (Tally) mode's roads: a company is entered on its home menu.
mkdir -p "$KESTOPLEN_HOME"
printf 'Mode=Tally\r\n' > "$KESTOPLEN_HOME/KestoPlen.ini"
export SDL_VIDEODRIVER=dummy
export SDL_AUDIODRIVER=dummy
mkdir -p "$KESTOPLEN_HOME/Data"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
printf '{WAIT}{ENTER}{WAIT}%%g{WAIT}day{WAIT}{ESC}{WAIT}{F2}15-10-26{ENTER}{WAIT}{ESC}y' > "$tmp/script.txt"
timeout 60 "$exe" --play "$tmp/script.txt"
done_text=$(cat "$tmp/script.txt.done")
case "$done_text" in
  done*) ;;
  *) echo "unexpected .done file: '$done_text'" >&2; exit 1 ;;
esac
today=$(sqlite3 "$db" "SELECT v FROM meta WHERE k='today'")
if [ "$today" != "20261015" ]; then
  echo "the working date was not changed on the home menu (meta today = '$today')" >&2
  [ -f "$KESTOPLEN_HOME/crash.log" ] && cat "$KESTOPLEN_HOME/crash.log" >&2
  exit 1
fi
