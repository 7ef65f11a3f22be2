#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it in a folder of the user's own
# ($QORVA_WORK, else ~/federn), which gets a copy of the default spring null.qva it may change when it
# has none. The results of the examples are written there, never into the source tree; the files the
# program ships are read from data/ of the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh >&2
# Build messages go to stderr, so that what the program prints (usage text, results) stands alone.
cmake -S . -B build -G Ninja >&2
cmake --build build --parallel "$(nproc)" --target qorva >&2
program=$PWD/build/shell/qorva
work=${QORVA_WORK:-$HOME/federn}
mkdir -p "$work"
[ -e "$work/null.qva" ] || install -m 644 data/null.qva "$work/null.qva"
cd "$work"
exec "$program" "$@"
