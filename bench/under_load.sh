#!/usr/bin/env bash
# Runs a benchmark beside K busy loops of other work, as on a shared machine.
#
#   bench/under_load.sh K command [arguments...]
#
# Starts K processes that spin on the processor (each a plain busy loop,
# pinned to no core: the scheduler places them as it places any other work),
# runs the command, then stops the loops it started, also when the command
# fails or the script is interrupted. K = 0 runs the command alone. Before
# the command it prints the load average of the machine, so that a figure
# taken while others were busy can be told apart. The exit status is the
# command's.
set -u

if [ $# -lt 2 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 K command [arguments...]   (K busy loops beside the command)" >&2
  exit 2
fi
busy=$1
shift

loops=()
stop_loops() {
  local pid
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${loops[@]}"; do wait "$pid" 2>/dev/null; done
  loops=()
}
trap stop_loops EXIT
trap 'stop_loops; exit 130' INT TERM

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); busy loops: $busy"
for ((k = 0; k < busy; ++k)); do
  sh -c 'while :; do :; done' &
  loops+=("$!")
done
# Let the scheduler spread the loops before the measured run starts.
[ "$busy" -gt 0 ] && sleep 1

"$@"
status=$?
stop_loops
exit "$status"
