#!/usr/bin/env bash
# Plays a key script on the real program from a fresh home folder: a new
# company; the features form (F11) opens "Set GST rates in use", whose form
# is accepted as it shows; then a stock item is created with its GST rate
# typed from the rate list. The sqlite3 program reads the company file: the
# stored rates are the default slabs 0, 5, 18 and 40, and the item is at 40 %.
# Usage: gst_rates_script_test.sh <kestoplen>
set -euo pipefail
exe=$1
source "$(dirname "$0")/../../support/play_home.sh"
E='{ENTER}'
# Create the company, answer "Set GST and other features now (F11)?" with y.
s="%cRate Traders^a{WAIT}y{WAIT}"
# Eighteen fields on to "Set GST rates in use"; y opens the rates form, which
# is accepted unchanged; then the features are saved.
for _ in $(seq 18); do s+="$E"; done
s+="y${E}{WAIT}^a{WAIT}^a{WAIT}"
# Create > Stock Item: name, alias, Under, Units, Category, Type of supply,
# Part No., batches No, the fields after it as they come up to the GST rate,
# which is 40 typed from the list; cess fields and openings left empty.
s+="co{WAIT}Gold Coin${E}${E}${E}Nos${E}${E}${E}${E}n${E}${E}${E}${E}40${E}${E}${E}${E}${E}^a{WAIT}"
# Leave the form and the menu, shut the company and quit.
s+="{ESC}{WAIT}{ESC}^{F3}y{WAIT}{ESC}y"
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"
db=$(ls "$KESTOPLEN_HOME"/Data/*/books.db | head -1)
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
rates=$(q "SELECT v FROM meta WHERE k='gst_rates'")
[ "$rates" = "0,5,18,40" ] || fail "gst_rates: '$rates'"
item=$(q "SELECT name||'='||gst_rate FROM items")
[ "$item" = "Gold Coin=40.0" ] || fail "item: '$item'"
echo "GST rates in use: $rates; $item"
