#!/usr/bin/env bash
# The data-table builders write into a folder whose name holds umlauts and a space, and what they
# write there is the shipped table, byte for byte.
#   datatables_anywhere.sh <qorva_mkmattab> <qorva_mkprintout> <data folder>
set -eu
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
out="$dir/Federn Größe"
mkdir "$out"
"$1" "$3/yeb9wst.tsv" "$out/yeb9wst.dbf"
cmp "$out/yeb9wst.dbf" "$3/yeb9wst.dbf"
"$2" "$out/printout.dbf"
cmp "$out/printout.dbf" "$3/printout.dbf"
