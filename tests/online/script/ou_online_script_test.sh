#!/usr/bin/env bash
# Two copies of one online company through the real program and the loopback
# office server: home A signs in (Alt+K, password, a TOTP code that pyotp
# works out), opens the company from the ONLINE rows and enters a payment;
# once the server holds it, home B signs in, opens the company (a download)
# and gives a staff login access, changes its role and removes it. sqlite3
# then finds the payment in B's copy and the server's log holds the three
# member calls. Usage: ou_online_script_test.sh <kestoplen> <office_server.py>
set -euo pipefail
exe=$1
server_py=$2
py=/usr/bin/python3
tmp=$(mktemp -d)
srv_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$srv_pid" ]; then kill "$srv_pid" 2>/dev/null || true; wait "$srv_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
fail() { echo "$1" >&2; exit 1; }

# ---- the server: an office administrator with a TOTP factor and a clerk -------------
secret=$($py -c 'import pyotp; print(pyotp.random_base32())')
cat > "$tmp/config.json" <<JSON
{"users": [
  {"email": "tara@office.test", "password": "tara-pass", "full_name": "Tara Admin", "is_admin": true,
   "totp": true, "totp_secret": "$secret"},
  {"email": "clerk@office.test", "password": "clerk-pass", "full_name": "Chetan Clerk"}]}
JSON
mkdir -p "$tmp/srv"
$py "$server_py" "$tmp/srv" "$tmp/config.json" &
srv_pid=$!
for _ in $(seq 300); do [ -s "$tmp/srv/port" ] && break; sleep 0.1; done
[ -s "$tmp/srv/port" ] || fail "the office server did not start"
base="https://127.0.0.1:$(cat "$tmp/srv/port")"

# POSTs to the server's control address; prints the answer.
ctl() {
  $py - "$base" "$tmp/srv/ca.pem" "$1" "$2" <<'PY'
import ssl, sys, urllib.request
base, ca, what, body = sys.argv[1:5]
req = urllib.request.Request(base + "/_ctl/" + what, data=body.encode(), method="POST",
                             headers={"x-ctl": "ctl", "Content-Type": "application/json"})
print(urllib.request.urlopen(req, context=ssl.create_default_context(cafile=ca)).read().decode())
PY
}
company=$(ctl company '{"name": "Script Online Traders", "number": 700}' |
          $py -c 'import json, sys; print(json.load(sys.stdin)["id"])')

# A home folder with the server's four settings and its authority.
make_home() {
  mkdir -p "$tmp/$1/Data"
  printf 'Mode=Tally\r\nOnlineAuth=%s\r\nOnlineAuthKey=anon-auth-key\r\nOnlineRpc=%s\r\nOnlineRpcKey=anon-rpc-key\r\nOnlineCA=%s\r\n' \
    "$base" "$base/rest/v1/rpc/office" "$tmp/srv/ca.pem" > "$tmp/$1/KestoPlen.ini"
}
code() { $py -c "import pyotp; print(pyotp.TOTP('$secret').now())"; }
# Sign in from the company list (Alt+K, "Sign in (office login)") with the
# current code, then open the first online company (its download).
sign_in_keys() { printf '%%kitara@office.test{ENTER}tara-pass{ENTER}%s{ENTER}{ENTER}' "$(code)"; }
# Starts the program on a script in the background; waits for its .done file.
play_bg() {
  KESTOPLEN_HOME="$tmp/$1" "$exe" --play "$2" &
  app_pid=$!
  for _ in $(seq $(( 900 * ${KP_SLOWDOWN:-1} ))); do
    grep -q '^done' "$2.done" 2>/dev/null && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its script ($1)"
    sleep 0.1
  done
  fail "the script did not finish ($1): '$(cat "$2.done" 2>/dev/null || echo missing)'"
}
stop_app() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

# ---- home A: sign in, open the company, a payment of 750 to Rent ----------------------
make_home a
{ sign_in_keys
  printf 'v{F5}{ENTER}{ENTER}Rent%%c{ENTER}{ENTER}Indirect Expenses{ENTER}^a750{ENTER}^a'
} > "$tmp/a.txt"
play_bg a "$tmp/a.txt"
db_a="$tmp/a/Data/700/books.db"
[ -f "$db_a" ] || fail "home A has no copy of company 700"
[ "$(sqlite3 "$db_a" "SELECT v FROM meta WHERE k='sync_company'")" = "$company" ] ||
  fail "home A's copy is not linked to the online company"
# The sync rounds send the payment: wait until the server holds a voucher.
for _ in $(seq $(( 600 * ${KP_SLOWDOWN:-1} ))); do
  ctl docs "{\"company\": \"$company\"}" | grep -q '"kind": "voucher"' && break
  sleep 0.1
done
ctl docs "{\"company\": \"$company\"}" | grep -q '"kind": "voucher"' || fail "the payment never reached the server"
stop_app

# ---- home B: sign in, download, members ---------------------------------------------
make_home b
{ sign_in_keys
  # Users and Roles (Alt+K, E); give the clerk access as Data Entry.
  printf '%%ke{WAIT}{WAIT}{WAIT}%%c'
  printf 'clerk@office.test{ENTER}{ENTER}y{WAIT}{WAIT}{WAIT}'
  # Enter on the clerk: Viewer; then Enter again: remove, answered Yes.
  printf '{ENTER}v{WAIT}{WAIT}{WAIT}{ENTER}ry{WAIT}{WAIT}{WAIT}'
} > "$tmp/b.txt"
play_bg b "$tmp/b.txt"
stop_app
db_b="$tmp/b/Data/700/books.db"
[ -f "$db_b" ] || fail "home B did not download company 700"
q() { sqlite3 -batch -noheader "$db_b" "$1"; }
entries=$(q "SELECT l.name||'='||e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger ORDER BY l.name" | tr '\n' ' ')
[ "$entries" = "Cash=-75000 Rent=75000 " ] || fail "home B's copy holds the entries '$entries'"
[ "$(q 'PRAGMA integrity_check')" = "ok" ] || fail "home B's copy fails the integrity check"
# The member calls, in order, as the server received them.
calls=$(ctl log '{}' | $py -c '
import json, sys
for e in json.load(sys.stdin):
    try:
        b = json.loads(e["body"] or "{}")
    except ValueError:
        continue
    a = b.get("action") if isinstance(b, dict) else None
    if a == "add_member":
        print("add:" + b["p_email"] + ":" + b["p_role"])
    elif a == "remove_member":
        print("remove")
' | tr '\n' ' ')
[ "$calls" = "add:clerk@office.test:data_entry add:clerk@office.test:viewer remove " ] ||
  fail "member calls on the server: '$calls'"
# No password, code or token reached a log or the settings of either home.
if grep -rq -e tara-pass -e "$secret" "$tmp/a" "$tmp/b" --include='*.log' --include='*.ini' 2>/dev/null; then
  fail "a secret reached a log or the settings"
fi
echo "online key scripts played: $entries; $calls"
