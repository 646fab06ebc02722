#!/usr/bin/env bash
# Runs the real program with a key script and checks that it played the whole
# script, wrote the ".done" file and ended (the script answers the quit
# question). Usage: play_script_test.sh <kestoplen> dummy|xvfb
set -euo pipefail
exe=$1
mode=${2:-dummy}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '{DOWN}{UP}{WAIT}{F5}{ESC}n{ESC}y' > "$tmp/script.txt"
export KESTOPLEN_HOME="$tmp/home"
export SDL_AUDIODRIVER=dummy
if [ "$mode" = xvfb ]; then
  unset SDL_VIDEODRIVER
  timeout 60 xvfb-run -a -s "-screen 0 1600x900x24" "$exe" --play "$tmp/script.txt"
else
  export SDL_VIDEODRIVER=dummy
  timeout 60 "$exe" --play "$tmp/script.txt"
fi
done_text=$(cat "$tmp/script.txt.done")
if [ "$done_text" != "done 8 keys" ]; then
  echo "unexpected .done file: '$done_text'" >&2
  exit 1
fi
# Start-up makes the home folder and nothing else in it.
if [ -e "$KESTOPLEN_HOME/Data" ] || [ -e "$KESTOPLEN_HOME/crash.log" ]; then
  echo "unexpected files in $KESTOPLEN_HOME" >&2
  ls -la "$KESTOPLEN_HOME" >&2
  exit 1
fi
