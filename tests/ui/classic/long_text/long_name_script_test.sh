#!/usr/bin/env bash
# A long text in one field, on the real program: in the creation form of a
# company, a thousand characters (Devanagari, the rupee sign, Latin) are typed
# into the address and 500 more past its cap, copied, and pasted ten times
# into the company name, then 2,000 more characters are typed there. The
# program must finish within a time bound and a bound of memory (its peak
# resident size, read by python3 when it has ended), and the books must hold
# the name and the address cut at their caps (200 and 1,000 characters),
# whole characters only.
# Usage: long_name_script_test.sh <kestoplen>
set -euo pipefail
exe=$1
source "$(dirname "$0")/../../../support/play_home.sh"

python3 - "$tmp" <<'PY'
import sys
tmp = sys.argv[1]
chunk = "श्री गणेश Traders ₹ Co. "
address = (chunk * 100)[:1000]
script = ("%c{DOWN}{DOWN}{DOWN}" + address + "y" * 500 + "^c{ENTER}"  # the address, copied
          + "+{TAB}" * 4 + "^v" * 10 + "x" * 2000 + "{ENTER}"           # back to the name
          + "^a{WAIT}y{WAIT}{ESC}{WAIT}{ESC}{WAIT}y")                 # save, leave the features, quit
open(tmp + "/script.txt", "w", encoding="utf-8").write(script)
open(tmp + "/address.txt", "w", encoding="utf-8").write(address.strip())
open(tmp + "/name.txt", "w", encoding="utf-8").write(address[:200].strip())
PY

# Runs the program, waits for it and prints its peak resident size in kB;
# exits 1 when it does not end within the time.
peak=$(python3 - "$exe" "$tmp/script.txt" <<'PY'
import os, resource, subprocess, sys
limit = 60 * int(os.environ.get("KP_SLOWDOWN", "1"))
try:
    subprocess.run([sys.argv[1], "--play", sys.argv[2]], timeout=limit, check=True)
except subprocess.TimeoutExpired:
    print("the program did not finish within %d seconds" % limit, file=sys.stderr)
    sys.exit(1)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
)
done_text=$(cat "$tmp/script.txt.done" 2>/dev/null || echo missing)
case "$done_text" in
  done*) ;;
  *) echo "the script did not finish: '$done_text'" >&2; exit 1 ;;
esac
# The sanitized build's shadow memory and quarantine of freed blocks (256 MB)
# come on top.
bound=200000
[ -n "${KP_SANITIZED:-}" ] && bound=800000
if [ "$peak" -gt "$bound" ]; then
  echo "the program's peak resident size was $peak kB (bound $bound kB)" >&2
  exit 1
fi

dbs=("$KESTOPLEN_HOME"/Data/*/books.db)
if [ ${#dbs[@]} -ne 1 ] || [ ! -f "${dbs[0]}" ]; then
  echo "expected one company, found: ${dbs[*]}" >&2
  exit 1
fi
check() {  # check <meta key> <file with the expected text>
  local got want
  got=$(sqlite3 -readonly "${dbs[0]}" "SELECT v FROM meta WHERE k='$1'")
  want=$(cat "$2")
  if [ "$got" != "$want" ]; then
    echo "$1: expected '$want', got '$got'" >&2
    exit 1
  fi
}
check name "$tmp/name.txt"
check mailing "$tmp/name.txt"
check address "$tmp/address.txt"
# Whole characters: the stored bytes decode as strict UTF-8, to 200 and
# 1,000 characters before trimming.
sqlite3 -readonly "${dbs[0]}" "SELECT hex(v) FROM meta WHERE k IN ('name','address') ORDER BY k" |
  python3 -c '
import sys
for line in sys.stdin:
    text = bytes.fromhex(line.strip()).decode("utf-8")
    if len(text) not in (199, 200, 999, 1000):
        sys.exit("stored text of %d characters" % len(text))'
echo "peak resident size $peak kB"
