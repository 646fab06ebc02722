#!/usr/bin/env bash
# The real window's start and the D-Bus session bus (Xvfb). With no bus
# address and no per-user bus, SDL's start must not autolaunch one: a
# stand-in dbus-launch first on PATH records any call. With a per-user bus at
# $XDG_RUNTIME_DIR/bus (here a socket that hangs up at once), the program
# leaves the bus alone and SDL goes to it. Exits 77 (skipped) without
# xvfb-run. Usage: session_bus_test.sh <kestoplen>
set -euo pipefail
exe=$1
if ! command -v xvfb-run >/dev/null; then
  echo "SKIP: xvfb-run is not installed"
  exit 77
fi
tmp=$(mktemp -d)
listener=
cleanup() {
  [ -z "$listener" ] || kill "$listener" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$tmp/bin" "$tmp/run"
chmod 700 "$tmp/run"
printf '#!/bin/sh\ntouch "%s/launched"\nexit 1\n' "$tmp" > "$tmp/bin/dbus-launch"
chmod +x "$tmp/bin/dbus-launch"
printf '{ESC}y' > "$tmp/script.txt"
unset SDL_VIDEODRIVER DBUS_SESSION_BUS_ADDRESS
export SDL_AUDIODRIVER=dummy KESTOPLEN_HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" PATH="$tmp/bin:$PATH"
play() {
  rm -f "$tmp/script.txt.done"
  timeout 60 xvfb-run -a -s "-screen 0 1600x900x24" "$exe" --play "$tmp/script.txt" || fail "the program ended $?"
  [ -e "$tmp/script.txt.done" ] || fail "the script was not played"
}

play
[ ! -e "$tmp/launched" ] || fail "the start ran dbus-launch"

# A per-user bus: a socket that notes each connection and hangs up.
python3 - "$tmp/run/bus" "$tmp/connected" <<'PY' &
import os, socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
open(sys.argv[1] + ".ready", "w").close()
while True:
    c, _ = s.accept()
    open(sys.argv[2], "a").write("x")
    c.close()
PY
listener=$!
for _ in $(seq 100); do [ -e "$tmp/run/bus.ready" ] && break; sleep 0.1; done
play
[ -s "$tmp/connected" ] || fail "the per-user bus was not used"
[ ! -e "$tmp/launched" ] || fail "dbus-launch ran although there is a bus"
