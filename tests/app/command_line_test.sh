#!/usr/bin/env bash
# The real program's command line: --help prints the usage and ends; --play
# with a missing, unreadable or absent script says so and ends non-zero
# without starting; the home folder the program makes is its user's only.
# Usage: command_line_test.sh <kestoplen>
set -euo pipefail
exe=$1
tmp=$(mktemp -d)
trap 'chmod -R u+rwx "$tmp"; rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export KESTOPLEN_HOME="$tmp/home"
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(timeout 20 "$exe" --help) || fail "--help exited $?"
grep -q '^Usage: kestoplen' <<<"$out" || fail "--help printed: $out"
[ ! -e "$KESTOPLEN_HOME" ] || fail "--help made the home folder"

printf 'x' > "$tmp/locked.txt"
chmod 000 "$tmp/locked.txt"
mkdir "$tmp/folder.txt"
# name | arguments | text the error must hold
while IFS='|' read -r name script want; do
  set +e
  if [ -z "$script" ]; then
    err=$(timeout 20 "$exe" --play 2>&1 >/dev/null); rc=$?
  else
    err=$(timeout 20 "$exe" --play "$script" 2>&1 >/dev/null); rc=$?
  fi
  set -e
  [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || fail "$name: exit code $rc"
  grep -qF -e "$want" <<<"$err" || fail "$name: message was: $err"
  [ ! -e "$script.done" ] || fail "$name: wrote a .done file"
done <<CASES
missing|$tmp/missing.txt|cannot read the key script $tmp/missing.txt: No such file or directory
folder|$tmp/folder.txt|cannot read the key script $tmp/folder.txt: it is a folder
no name||--play needs the name of a key script
CASES
# Root reads any file, so the unreadable case means something only for others.
if [ "$(id -u)" -ne 0 ]; then
  set +e
  err=$(timeout 20 "$exe" --play "$tmp/locked.txt" 2>&1 >/dev/null); rc=$?
  set -e
  [ "$rc" -ne 0 ] || fail "unreadable: exit code 0"
  grep -qF "Permission denied" <<<"$err" || fail "unreadable: message was: $err"
fi

# A real start, with a lenient umask: the home folder is still 0700.
printf '{ESC}y' > "$tmp/quit.txt"
(umask 022; timeout 60 "$exe" --play "$tmp/quit.txt") || fail "start exited $?"
[ "$(cat "$tmp/quit.txt.done")" = "done 2 keys" ] || fail "script not played"
mode=$(stat -c %a "$KESTOPLEN_HOME")
[ "$mode" = 700 ] || fail "home folder mode $mode"
echo ok
