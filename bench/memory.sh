#!/usr/bin/env bash
# Prints the memory norva holds after each step of repeated LOAD, CHANGE of every line and
# DELETE ALL cycles, inside one process: its resident memory (VmRSS) and its peak so far
# (VmHWM), read from /proc after norva has answered the step.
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

# norva's answers go to a file (CHANGE shows every line it changes): a step ends when the
# answers to the words after it, which are no command, are all there.
coproc NV { cd "$tmp" && exec "$norva" >>"$tmp/out" 2>&1; }
marker=zzbenchmark
steps=0

step() {
    printf '%s\n%s\n' "$1" "$marker" >&"${NV[1]}"
    steps=$((steps + 1))
    while [ "$(grep -c 'no such command' "$tmp/out" || true)" -lt "$steps" ]; do
        kill -0 "$NV_PID" 2>/dev/null || { echo "memory.sh: norva ended during: $1" >&2; exit 1; }
        sleep 0.2
    done
    : >"$tmp/out"
    steps=0
}

# "VmRSS VmHWM" in MiB.
memory() {
    awk '/^VmRSS/ { r = $2 } /^VmHWM/ { h = $2 } END { printf "%8.1f %8.1f", r / 1024, h / 1024 }' \
        "/proc/$NV_PID/status"
}

printf '%-26s %8s %8s\n' step "RSS MiB" "peak MiB"
printf '%-26s %s\n' "start" "$(step "t"; memory)"
for ((i = 1; i <= cycles; i++)); do
    step "load $data"
    printf '%-26s %s\n' "cycle $i: LOAD" "$(memory)"
    step "t;c /the/THEE/ 99999999 a"
    printf '%-26s %s\n' "cycle $i: CHANGE" "$(memory)"
    step "de all"
    printf '%-26s %s\n' "cycle $i: DELETE ALL" "$(memory)"
done
printf 'quit\ny\n' >&"${NV[1]}"
exec {NV[1]}>&-
wait "$NV_PID" || true
