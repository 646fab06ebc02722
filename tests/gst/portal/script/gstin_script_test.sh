#!/usr/bin/env bash
# Fills a new party ledger from the GST portal in the real program through a
# key script: Create > Ledger, Alt+L (the GSTIN is of a customer), the GSTIN
# typed into the pop-up, then the captcha the stand-in portal takes; the
# ledger is saved and sqlite3 reads it back from the company file.
# Usage: gstin_script_test.sh <kestoplen> <make_company> <portal_standin.py>
set -euo pipefail
exe=$1
make_company=$2
standin=$3
source "$(dirname "$0")/../../../support/play_home.sh"
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
db=$("$make_company" "$KESTOPLEN_HOME/Data")

python3 "$standin" "$tmp/port" &
pid=$!
for _ in $(seq 1 300); do [ -s "$tmp/port" ] && break; sleep 0.05; done
port=$(cat "$tmp/port")
printf 'GstPortal=http://127.0.0.1:%s/services/\r\n' "$port" >> "$KESTOPLEN_HOME/KestoPlen.ini"

wait_a_while=$(printf '{WAIT}%.0s' $(seq 1 60))   # about two seconds of ticks
s='script{ENTER}{WAIT}c'                           # open the company; Create
s+='l%l{ENTER}'                                    # a ledger; Alt+L; "The GSTIN is of": a customer
s+="27aapfu0939f1zv{ENTER}$wait_a_while"           # the GSTIN, then the captcha loads
s+="ok{ENTER}$wait_a_while"                        # the captcha typed: the details fill the ledger
s+='^a{WAIT}y{WAIT}{ESC}{ESC}'                     # save the ledger
s+='^{F3}y{WAIT}{ESC}y'                            # shut the company, quit
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"
got=$(sqlite3 "$db" "
  SELECT l.name || '|' || g.name || '|' || l.gstin || '|' || l.state || '|' || l.pan || '|' || l.reg_type
         || '|' || l.address
    FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.gstin='27AAPFU0939F1ZV';")
want='Unnati Paints|Sundry Debtors|27AAPFU0939F1ZV|Maharashtra|AAPFU0939F|Regular|12, Shanti Bhavan, MG Road, Camp, Pune - 411001'
if [ "$got" != "$want" ]; then
  echo "unexpected ledger: '$got'" >&2
  exit 1
fi
# The look-up went through the stand-in with its session cookie.
log=$(curl -s "http://127.0.0.1:$port/log")
for path in /services/searchtp '/services/captcha?rnd=' /services/api/search/taxpayerDetails; do
  if ! grep -qF "\"path\": \"$path" <<<"$log"; then
    echo "no request for $path" >&2
    exit 1
  fi
done
grep -F 'taxpayerDetails' <<<"$log" | grep -qF 'TS01abc=s3ss10n' || { echo "the search went without its cookie" >&2; exit 1; }
