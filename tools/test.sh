#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   tools/test.sh             plain build in build/
#   tools/test.sh --sanitize  AddressSanitizer + UBSan build in build-san/
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

dir=build
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-san
  flags=(-DQORVA_SANITIZE=ON -DQORVA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
fi

jobs=$(nproc)
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" --parallel "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# ctest names a test that did not run only as "(Skipped)": its own words, in the test log, say why.
set +e
ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 600 | tee "$dir/ctest-summary.txt"
rc=${PIPESTATUS[0]}
set -e
skipped=$(sed -n 's/^[[:space:]]*[0-9]\+ - \(.*\) (Skipped)$/\1/p' "$dir/ctest-summary.txt")
if [ -n "$skipped" ]; then
  echo
  echo "Why the tests that did not run were skipped:"
  while IFS= read -r name; do
    echo "  $name:"
    awk -v name="$name" '
      $0 ~ /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); mine = ($0 == name); next }
      mine && /^<end of output>$/ { mine = 0; next }
      mine && /^Output:$/ { out = 1; getline; next }
      mine && out && NF { print "    " $0 }
    ' "$dir/Testing/Temporary/LastTest.log" | grep -v '^    \[\|^    Note: \|^    Running main' | tail -n 3
  done <<<"$skipped"
fi
exit "$rc"
