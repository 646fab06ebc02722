#!/usr/bin/env bash
# Plays gstin_phone_road.txt on the real program from a fresh home folder: a
# company created with the telephone 020-24456789 and a Maharashtra GSTIN,
# first with the State Karnataka (refused), then with Maharashtra (saved).
# The sqlite3 program then reads the one company file made: the telephone
# with its trunk 0, the GSTIN and the State as typed.
# Usage: gstin_phone_script_test.sh <kestoplen> <gstin_phone_road.txt>
set -euo pipefail
exe=$1
road=$2
source "$(dirname "$0")/../../../support/play_home.sh"
grep -v '^#' "$road" > "$tmp/script.txt"
play "$tmp/script.txt"
fail() { echo "$1" >&2; exit 1; }
shopt -s nullglob
dbs=("$KESTOPLEN_HOME"/Data/*/books.db)
[ ${#dbs[@]} = 1 ] || fail "expected one company, found ${#dbs[@]}"
meta() { sqlite3 -batch -noheader -readonly "${dbs[0]}" "SELECT v FROM meta WHERE k='$1'"; }
check() {  # check <meta key> <expected>
  local got
  got=$(meta "$1")
  [ "$got" = "$2" ] || fail "$1: expected '$2', got '$got'"
}
check name "Phone Co"
check phone "02024456789"
check gstin "27AAGFK5678M1ZL"
check state "Maharashtra"
check pan "AAGFK5678M"
echo "company saved: $(meta phone), $(meta gstin), $(meta state)"
