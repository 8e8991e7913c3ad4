#!/usr/bin/env bash
# The sediment books of the storm bay with sand, over its grid kinds: the
# closed storm lagoon (30 m/s, rain, salt, van Rijn's sand) and the gale
# (32 m/s over the tide and a river, Exner's sand), each on triangles cut
# south-west to north-east, alternately and jittered, quads, bands of quads
# and split squares, a telescoping grid and a Cartesian grid; 24 h each.
# Around two levels at 600 s, MF 10, datum 0, one thing changed a row: MF 1,
# three levels, 120 s, 300 s, 100 m below the datum, and MF 1 under three
# levels at 300 s 100 m below the datum; and the gale on alternate cuts at
# 200 s.
#
#   bench/storm_sand_books.sh [-P jobs] [-o dir] [-g grids] [-r] QEL [QEL_BEFORE]
#
# -g takes a list of the grid kinds to run (by default all: "swne alternate
# jittered quads mixed telescoping cartesian"); -o the directory of the
# runs (a new one under /tmp by default); -r tabulates the runs already in
# that directory without running them again.
#
# Writes each case with qel_bench_storm_sand_cases (built beside QEL's
# build: cmake --build build --target qel_bench_storm_sand_cases), runs it
# with QEL (and QEL_BEFORE), and prints one row a run: the sediment and
# water books' cumulative percent errors (bars 1e-4 and 1e-5 %), the steps
# taken, the steps kept under the net and the exit status. A run that ends
# otherwise than with status 0, or whose books pass a bar, is marked.
set -u
jobs=4
out=""
grids="swne alternate jittered quads mixed telescoping cartesian"
usage="usage: $0 [-P jobs] [-o dir] [-g grids] [-r] QEL [QEL_BEFORE]"
report_only=0
while getopts "P:o:g:r" opt; do
  case $opt in
    r) report_only=1 ;;
    P) jobs=$OPTARG ;;
    o) out=$OPTARG ;;
    g) grids=$OPTARG ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -lt 1 ]; then
  echo "$usage" >&2
  exit 2
fi
qel=$(realpath "$1")
before=""
[ $# -ge 2 ] && before=$(realpath "$2")
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
writer="$(dirname "$qel")/qel_bench_storm_sand_cases"
[ -x "$writer" ] || writer="$top/build/qel_bench_storm_sand_cases"
if [ ! -x "$writer" ]; then
  echo "build the case writer first: cmake --build build --target qel_bench_storm_sand_cases" >&2
  exit 2
fi
[ -n "$out" ] || out=$(mktemp -d /tmp/storm_sand_books.XXXXXX)
mkdir -p "$out"

rows=()
for kind in lagoon gale; do
  for grid in $grids; do
    for r in "10 two 600 0" "1 two 600 0" "10 three 600 0" "10 two 120 0" "10 two 300 0" "10 two 600 -100" \
             "1 three 300 -100"; do
      rows+=("$kind $grid $r")
    done
  done
done
[[ " $grids " == *" alternate "* ]] && rows+=("gale alternate 10 two 200 0")

# One run: writes the case into its own directory and runs it there.
run_one() {
  local build=$1 program=$2 kind=$3 grid=$4 mf=$5 scheme=$6 dt=$7 datum=$8
  local dir="$out/$build/$kind-$grid-mf$mf-$scheme-$dt-$datum"
  rm -rf "$dir"
  "$writer" "$dir" "$kind" "$grid" "$mf" "$scheme" "$dt" "$datum" >/dev/null || return
  (cd "$dir" && "$program" run.qelcards </dev/null >run.out 2>&1; echo $? >status)
}
export -f run_one
export out writer

if [ "$report_only" = 0 ]; then
  for row in "${rows[@]}"; do
    echo "this $qel $row"
    [ -n "$before" ] && echo "before $before $row"
  done | xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _
fi

# The last value of a labelled line of the diagnostic file.
last() { grep "$2" "$1/QEL_DIAG.txt" 2>/dev/null | tail -1 | awk '{print $NF}'; }
summary() {
  local dir="$out/$1/$2"
  local status sed water steps kept
  status=$(cat "$dir/status" 2>/dev/null || echo "-")
  sed=$(last "$dir" "Cumulative Sediment Percent Mass Error")
  water=$(last "$dir" "Cumulative Water Percent Mass Error")
  steps=$(grep -c "^ntime=" "$dir/QEL_DIAG.txt" 2>/dev/null)
  kept=$(grep -c "Step kept" "$dir/QEL_DIAG.txt" 2>/dev/null)
  local mark=""
  [ "$status" != "0" ] && mark="$mark exit"
  awk -v s="${sed:-1}" 'BEGIN { exit !(s + 0 > 1e-4 || s + 0 < -1e-4) }' && mark="$mark SED"
  awk -v w="${water:-1}" 'BEGIN { exit !(w + 0 > 1e-5 || w + 0 < -1e-5) }' && mark="$mark WATER"
  printf "%10s %10s %6s %5s%s" "${sed:--}" "${water:--}" "${steps:--}" "${kept:--}" "${mark:+ **$mark**}"
}

echo "runs in $out"
if [ -n "$before" ]; then
  printf "| %-7s | %-11s | %2s | %-5s | %3s | %4s | %-38s | %-38s |\n" case grid MF levels dt datum \
    "before: sediment % water % steps kept" "this: sediment % water % steps kept"
  echo "|---|---|---|---|---|---|---|---|"
else
  printf "| %-7s | %-11s | %2s | %-5s | %3s | %4s | %-38s |\n" case grid MF levels dt datum \
    "sediment % water % steps kept"
  echo "|---|---|---|---|---|---|---|"
fi
for row in "${rows[@]}"; do
  set -- $row
  name="$1-$2-mf$3-$4-$5-$6"
  if [ -n "$before" ]; then
    printf "| %-7s | %-11s | %2s | %-5s | %3s | %4s | %s | %s |\n" "$1" "$2" "$3" "$4" "$5" "$6" \
      "$(summary before "$name")" "$(summary this "$name")"
  else
    printf "| %-7s | %-11s | %2s | %-5s | %3s | %4s | %s |\n" "$1" "$2" "$3" "$4" "$5" "$6" "$(summary this "$name")"
  fi
done
