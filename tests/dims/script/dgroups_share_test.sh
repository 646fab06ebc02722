#!/usr/bin/env bash
# Plays a key script on the real program over a prepared business group:
# Select Company (business groups on) shows the group; Enter opens the group
# home, "h" opens Bharat Stores for entries, and a new party is created there
# (Create > Ledger, under Sundry Debtors). The sqlite3 program then finds the
# party in Asha Traders, not in Chetan Agencies (it asks for logins and nobody
# is signed in), and no name twice in any business.
# Usage: dgroups_share_test.sh <kestoplen> <dgroups_make_group>
set -euo pipefail
exe=$1
maker=$2
source "$(dirname "$0")/../../support/play_home.sh"
printf 'Mode=Tally\r\nGroups=Yes\r\n' > "$KESTOPLEN_HOME/KestoPlen.ini"
mapfile -t dbs < <("$maker" "$KESTOPLEN_HOME/Data")
asha=${dbs[0]} bharat=${dbs[1]} chetan=${dbs[2]}
E='{ENTER}'
# The group row is the first selectable row of Select Company.
s="${E}{WAIT}h{WAIT}"
s+="clKiran Textiles${E}${E}Sundry Debtors${E}^a{WAIT}"
s+="{ESC}{ESC}{WAIT}^{F3}y{WAIT}{ESC}y"
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"
q() { sqlite3 -batch -noheader "$1" "$2"; }
fail() { echo "$1" >&2; exit 1; }
party="SELECT l.name || ' / ' || g.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.name='Kiran Textiles'"
got=$(q "$bharat" "$party")
[ "$got" = "Kiran Textiles / Sundry Debtors" ] || fail "Bharat Stores: '$got'"
got=$(q "$asha" "$party")
[ "$got" = "Kiran Textiles / Sundry Debtors" ] || fail "Asha Traders: '$got'"
got=$(q "$chetan" "SELECT count(*) FROM ledgers WHERE name='Kiran Textiles'")
[ "$got" = "0" ] || fail "Chetan Agencies asks for logins, yet has the party: '$got'"
for db in "$asha" "$bharat" "$chetan"; do
  got=$(q "$db" "SELECT lower(name) FROM ledgers GROUP BY lower(name) HAVING count(*)>1")
  [ -z "$got" ] || fail "$db: names twice: $got"
  got=$(q "$db" "PRAGMA foreign_key_check")
  [ -z "$got" ] || fail "$db: foreign keys: $got"
  got=$(q "$db" "SELECT count(*) FROM mb_intents" 2>/dev/null || echo 0)
  [ "$got" = "0" ] || fail "$db: intents left: $got"
done
echo "Kiran Textiles saved in Bharat Stores is in Asha Traders; Chetan Agencies skipped"
