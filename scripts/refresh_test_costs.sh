#!/usr/bin/env bash
# Refreshes tests/ctest_costs.txt, the quiet cost of every test in seconds:
# the test command starts the longest tests first by it, and gives each test
# a time limit in proportion to it (cmake/test_limits.cmake).
#
#   scripts/refresh_test_costs.sh [jobs]   (default: the number of cores)
#
# Run it on a quiet machine, on a build of every target in build/ (as
# `scripts/setup.sh test` leaves it). It runs the whole suite once, as many
# tests at once as `jobs`, longest first, and writes each test's time of this
# run (CTest's cost file, seeded from the old costs with no earlier runs so
# that it holds this run's times alone), longest first. Every test must pass;
# while it runs, the limits are raised tenfold, so that a test grown since
# the last refresh is measured rather than stopped.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${1:-$(nproc 2>/dev/null || echo 2)}"
cd "$top/build"

mkdir -p Testing/Temporary
costs=Testing/Temporary/CTestCostData.txt
# A line is "<test> <runs> <seconds>"; a test's name may hold spaces.
awk '$0 == "---" { exit }
     NF >= 3 { name = $0; sub(/ +[0-9]+ +[^ ]+ *$/, "", name); print name " 0 " $NF }' \
  "$top/tests/ctest_costs.txt" > "$costs"
echo "---" >> "$costs"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); jobs: $jobs"
QEL_TEST_LIMIT_FACTOR=100 ctest --output-on-failure -j"$jobs"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

# "<test> 1 <seconds>", to a tenth of a second (at least 0.1), longest first.
awk '$0 == "---" { exit }
     NF >= 3 { name = $0; sub(/ +[0-9]+ +[^ ]+ *$/, "", name); cost = $NF < 0.1 ? 0.1 : $NF
               printf "%.1f\t%s 1 %.1f\n", cost, name, cost }' "$costs" |
  LC_ALL=C sort -t$'\t' -k1,1nr -k2,2 | cut -f2- > "$top/tests/ctest_costs.txt.new"
mv "$top/tests/ctest_costs.txt.new" "$top/tests/ctest_costs.txt"
echo "tests/ctest_costs.txt: $(wc -l < "$top/tests/ctest_costs.txt") tests"
