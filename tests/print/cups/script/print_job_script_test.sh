#!/usr/bin/env bash
# Plays the road of printing to a print server that stops answering, on the
# real program: open "Road Traders", Display More Reports (D), Trial Balance,
# Alt+P to the printer, Enter on "Office" (the test's server, named by
# CUPS_SERVER, stops reading the document); the progress box waits while the
# script's keys keep coming; Esc and Y stop the job; quit. The server must
# have been sent the document and then the job's cancelling, and the program
# must have played the whole script in time.
# Usage: print_job_script_test.sh <kestoplen> <make_company> <fake_print_server>
set -euo pipefail
exe=$1
make_company=$2
server=$3
source "${BASH_SOURCE%/*}/../../../support/play_home.sh"
"$make_company" "$KESTOPLEN_HOME/Data" > /dev/null

# The server ends by itself after 60 s; the trap ends it sooner.
"$server" stops-reading "$tmp/port" "$tmp/requests" 60 &
server_pid=$!
trap 'kill "$server_pid" 2> /dev/null || true; wait "$server_pid" 2> /dev/null || true; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do
  [ -s "$tmp/port" ] && break
  sleep 0.05
done
[ -s "$tmp/port" ] || { echo "the print server did not start" >&2; exit 1; }
export CUPS_SERVER="127.0.0.1:$(cat "$tmp/port")"

waits() { printf '{WAIT}%.0s' $(seq "$1"); }
script='road{ENTER}{WAIT}d{ENTER}{WAIT}'
script+='%p{ENTER}Printer{ENTER}^a{WAIT}'     # Alt+P to the printer: the printer list
# Office, then the progress box: while it waits on the server a {WAIT} lasts
# one of its slices (about 0.15 s), so this is some three seconds, well
# inside the ten seconds of silence after which the job would fail.
script+="{ENTER}$(waits 20)"
script+="{ESC}y$(waits 20)"                   # stop the job: it is cancelled on the server
script+='{ESC}{ESC}{ESC}y'
printf '%s' "$script" > "$tmp/script.txt"
play "$tmp/script.txt" 60
kill "$server_pid" 2> /dev/null || true
wait "$server_pid" 2> /dev/null || true
fail() { echo "$*" >&2; echo "requests:" >&2; cat "$tmp/requests" >&2 || true; exit 1; }
for request in CUPS-Get-Printers Create-Job Send-Document "Cancel-Job 7"; do
  grep -qx "$request" "$tmp/requests" || fail "the server was not sent $request"
done
