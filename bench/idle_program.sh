#!/usr/bin/env bash
# Runs PROGRAM in LEVEL_DIR on an X display, waits for its window and the
# reveal, then measures over SECONDS of idling its CPU time (from
# /proc/PID/stat) and its wake-ups (voluntary context switches of all its
# threads, from /proc/PID/task/*/status), and its peak resident memory
# (VmHWM), and ends it with the "e" key.
# Usage: idle_program.sh PROGRAM LEVEL_DIR SECONDS
set -euo pipefail
program=$1
dir=$2
seconds=$3

cd "$dir"
"$program" &
pid=$!
# The window, within 20 s, as long as the program runs.
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || { echo "idle_program: $program ended before its window appeared" >&2; exit 1; }
  xdotool search --name '^pushwright$' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1  # the reveal takes half a second

cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
switches() { awk '/^voluntary_ctxt_switches:/ {n += $2} END {print n}' /proc/"$pid"/task/*/status; }
now() { date +%s.%N; }
ticks_per_second=$(getconf CLK_TCK)
start_ticks=$(cpu_ticks)
start_switches=$(switches)
start=$(now)
sleep "$seconds"
end_ticks=$(cpu_ticks)
end_switches=$(switches)
end=$(now)
peak_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
# XTEST to the focused window: the window is gone before the key is released.
xdotool key e
status=0
wait "$pid" || status=$?

awk -v t0="$start_ticks" -v t1="$end_ticks" -v s0="$start" -v s1="$end" -v hz="$ticks_per_second" \
  -v w0="$start_switches" -v w1="$end_switches" -v kb="$peak_kb" -v st="$status" 'BEGIN {
    cpu = (t1 - t0) / hz; wall = s1 - s0
    printf "%-28s %10.3f s\n", "program.idle_wall", wall
    printf "%-28s %10.3f s\n", "program.idle_cpu", cpu
    printf "%-28s %10.3f %% of one core\n", "program.idle_cpu_share", 100 * cpu / wall
    printf "%-28s %10.3f per second\n", "program.idle_wakeups", (w1 - w0) / wall
    printf "%-28s %10.3f MB\n", "program.peak_rss", kb / 1024
    printf "%-28s %10d\n", "program.exit_status", st
  }'
