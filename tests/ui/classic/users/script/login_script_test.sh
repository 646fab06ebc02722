#!/usr/bin/env bash
# Opens a company with login users in the real program through a key script:
# a wrong password first, then the right one, then leaves the program. Checks
# that the script was played to its end, that the login was stamped on the
# user (sqlite3 reads the company file) and that no password reached the
# crash log. Usage: login_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export KESTOPLEN_HOME="$tmp/home"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
mkdir -p "$KESTOPLEN_HOME/Data"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
# Search the list for the company, open it, log in (wrong, then right), shut
# the company (Ctrl+F3) and quit from the company list.
printf 'script{ENTER}{WAIT}asha{ENTER}wrong!{ENTER}{WAIT}secret1{ENTER}{WAIT}^{F3}y{WAIT}{ESC}y' > "$tmp/script.txt"
timeout $(( 60 * ${KP_SLOWDOWN:-1} )) "$exe" --play "$tmp/script.txt"
done_text=$(cat "$tmp/script.txt.done" 2>/dev/null || echo missing)
case "$done_text" in
  done*) ;;
  *) echo "the script did not finish: '$done_text'" >&2; exit 1 ;;
esac
last=$(sqlite3 "$db" "SELECT name || '|' || length(last_login) FROM app_users WHERE last_login<>''")
if [ "$last" != "Asha|19" ]; then
  echo "login not stamped: '$last'" >&2
  sqlite3 "$db" "SELECT name, last_login FROM app_users" >&2
  exit 1
fi
if grep -rq -e secret1 -e 'wrong!' "$KESTOPLEN_HOME" --include='*.log' 2>/dev/null; then
  echo "a typed password reached a log" >&2
  exit 1
fi
