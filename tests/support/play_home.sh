# Sourced by the key-script tests that drive the real program. Expects $exe
# (the program). Gives a temporary folder $tmp, removed at exit, holding the
# program's home ($KESTOPLEN_HOME: an empty Data folder, the keyboard menus),
# SDL without a display or sound, and:
#   play FILE [SECONDS]  plays the key script FILE; fails unless the program
#                        finished it (SECONDS to wait, 90 unless given)
#   stand_in_opener      puts an xdg-open first on PATH that only notes every
#                        file it is given in $KESTOPLEN_HOME/opened.txt
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export KESTOPLEN_HOME="$tmp/home"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
mkdir -p "$KESTOPLEN_HOME/Data"
printf 'Mode=Tally\r\n' > "$KESTOPLEN_HOME/KestoPlen.ini"

play() {
  timeout $(( ${2:-90} * ${KP_SLOWDOWN:-1} )) "$exe" --play "$1"
  local done_text
  done_text=$(cat "$1.done" 2>/dev/null || echo missing)
  case "$done_text" in
    done*) ;;
    *) echo "the script did not finish: '$done_text'" >&2; exit 1 ;;
  esac
}

stand_in_opener() {
  mkdir -p "$tmp/bin"
  printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "$KESTOPLEN_HOME/opened.txt"\n' > "$tmp/bin/xdg-open"
  chmod +x "$tmp/bin/xdg-open"
  export PATH="$tmp/bin:$PATH"
}
