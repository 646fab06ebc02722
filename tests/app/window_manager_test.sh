#!/usr/bin/env bash
# The real window under a real window manager (openbox on Xvfb), driven by
# xdotool and measured with xwininfo: a caption double click maximises, the
# caption drags the window, the minimum size 900 x 600 holds (also when no
# window manager enforces it), and the idle window runs on one thread (its
# surface is not on an OpenGL renderer). Exits 77 (skipped) when a tool is
# missing. Usage: window_manager_test.sh <kestoplen>
set -euo pipefail
exe=$1
for tool in xvfb-run openbox xdotool xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
if [ -z "${KP_WM_INNER:-}" ]; then
  export KP_WM_INNER=1
  exec xvfb-run -a -s "-screen 0 1600x900x24" bash "$0" "$exe"
fi

tmp=$(mktemp -d)
export KESTOPLEN_HOME="$tmp/home" SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
"$exe" >"$tmp/out.txt" 2>&1 &
pid=$!
cleanup() {
  kill "$pid" 2>/dev/null || true
  kill "$wm" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; cat "$tmp/out.txt" >&2; exit 1; }

wid=$(timeout 20 xdotool search --sync --pid "$pid" | head -1)
[ -n "$wid" ] || fail "no window"
# x y width height of the window.
geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
                             /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
}
# Waits up to 10 s for the geometry to match a pattern (awk condition on x y w h).
wait_for() {
  local cond=$1 what=$2 g
  for _ in $(seq 100); do
    g=$(geometry)
    if awk -v c="$cond" '{x=$1; y=$2; w=$3; h=$4} END{exit !('"$cond"')}' <<<"$g"; then return 0; fi
    sleep 0.1
  done
  fail "$what (window at $g)"
}
wait_for 'w == 1600 && h == 900' "starts maximised on the work area"
sleep 1
threads=$(awk '/^Threads:/{print $2}' "/proc/$pid/status")
# The sanitized build's runtime keeps threads of its own.
[ "$threads" = 1 ] || [ -n "${KP_SANITIZED:-}" ] || fail "the idle window runs $threads threads"

# The restore button restores. On a busy machine the window may not have
# drawn its buttons anew after the last change of size when the click comes,
# so the pointer rests first and the click is given up to three times.
restore() {
  read -r x y w h < <(geometry)
  xdotool mousemove $((x + w - 70)) $((y + 20))
  sleep 0.3
  for _ in 1 2 3; do
    xdotool click 1
    for _ in $(seq 30); do
      read -r x y w h < <(geometry)
      [ "$w" -lt 1600 ] && return 0
      sleep 0.1
    done
  done
  fail "the restore button restores (window at $x $y $w $h)"
}

# A double click on the caption (its top band, clear of the chips drawn on it)
# maximises, fast or slow.
for delay in 60 200; do
  restore
  read -r x y w h < <(geometry)
  xdotool mousemove $((x + w / 2)) $((y + 6))
  sleep 0.3
  xdotool click --repeat 2 --delay "$delay" 1
  wait_for 'w == 1600 && h == 900' "a double click on the caption (clicks $delay ms apart) maximises"
done

# The caption drags the window.
restore
read -r x y w h < <(geometry)
xdotool mousemove $((x + w / 2)) $((y + 6)) mousedown 1 sleep 0.2 mousemove $((x + w / 2 + 50)) $((y + 31)) sleep 0.2 \
  mousemove $((x + w / 2 + 100)) $((y + 56)) sleep 0.3 mouseup 1
wait_for "x == $((x + 100)) && y == $((y + 50))" "dragging the caption moves the window"

# The minimum size holds, with the window manager and without one.
xdotool windowsize "$wid" 961 272
wait_for 'w == 961 && h == 600' "the window manager keeps the minimum size"
kill "$wm"
wait "$wm" 2>/dev/null || true
sleep 0.5
xdotool windowsize "$wid" 700 272
wait_for 'w == 900 && h == 600' "the program keeps the minimum size without a window manager"
echo ok
