#!/usr/bin/env bash
# Prints the memory norva holds after each step of repeated LOAD, CHANGE of every line and
# DELETE ALL cycles, inside one process: its resident memory (VmRSS) and its peak so far
# (VmHWM), read from /proc after norva has answered the step, and the step's seconds
# (from sending it to the answer).
#
#   bench/memory.sh [-c CYCLES] [-s SIZE] [path/to/norva]
#
#   CYCLES   LOAD/CHANGE/DELETE ALL cycles (default 3)
#   SIZE     data file by line count (default 1m; bench/gendata.sh makes it)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cycles=3
size=1m
while getopts "c:s:" o; do
    case $o in
        c) cycles=$OPTARG ;;
        s) size=$OPTARG ;;
        *) sed -n '2,/^set -e/s/^# \{0,1\}//p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
norva=${1:-$here/../build/norva}
data=$here/data/lines-$size.txt
[ -x "$norva" ] || { echo "no binary at $norva (give its path)" >&2; exit 1; }
norva=$(realpath "$norva")
[ -r "$data" ] || { echo "no data file $data (run bench/gendata.sh)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp NORVAIP=- TERM=dumb
trap '' PIPE

# Of norva's answers only those to the word after each step, which is no command, come
# back (CHANGE shows every line it changes): a step ends when its answer is read. The
# pid of norva itself is found among the children of the pipeline.
coproc NV { cd "$tmp" && "$norva" 2>&1 | grep --line-buffered -E 'no such command|gibt es nicht'; }
marker=zzbenchmark
for ((i = 0; i < 100; i++)); do
    norva_pid=$(pgrep -P "$NV_PID" -x "$(basename "$norva")" || true)
    [ -n "$norva_pid" ] && break
    sleep 0.1
done
[ -n "$norva_pid" ] || { echo "memory.sh: norva did not start" >&2; exit 1; }

# Runs a command line; sets took to its seconds.
step() {
    local t0=$EPOCHREALTIME line
    printf '%s\n%s\n' "$1" "$marker" >&"${NV[1]}"
    IFS= read -r -t 3600 -u "${NV[0]}" line || { echo "memory.sh: norva ended during: $1" >&2; exit 1; }
    took=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')
}

# "VmRSS VmHWM" in MiB.
memory() {
    awk '/^VmRSS/ { r = $2 } /^VmHWM/ { h = $2 } END { printf "%8.1f %8.1f", r / 1024, h / 1024 }' \
        "/proc/$norva_pid/status"
}

printf '%-22s %8s %8s %8s\n' step "RSS MiB" "peak MiB" seconds
step "t"
printf '%-22s %s %8s\n' "start" "$(memory)" "$took"
for ((i = 1; i <= cycles; i++)); do
    for s in "LOAD|load $data" "CHANGE|t;c /the/THEE/ 99999999 a" "DELETE ALL|de all"; do
        step "${s#*|}"
        printf '%-22s %s %8s\n' "cycle $i: ${s%%|*}" "$(memory)" "$took"
    done
done
printf 'quit\ny\n' >&"${NV[1]}"
exec {NV[1]}>&-
wait "$NV_PID" || true
