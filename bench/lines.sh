#!/usr/bin/env bash
# Times the line commands on workfiles of 250,000 and 1,000,000 records and prints the
# ratio of the two times: about 4 means the work grows linearly with the records.
#
#   bench/lines.sh [path/to/norva]
#
# The workfile is built in input mode (one process per measurement). Each operation is
# repeated inside its run so that it outweighs the start of the process; the time of a
# run that only builds the workfile is subtracted and the rest divided by the
# repetitions. The best of three runs counts.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
norva=${1:-$here/../build/norva}
[ -x "$norva" ] || { echo "no binary at $norva (give its path)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp NORVAIP=- TERM=dumb

# The number input mode gives the last of n records appended to an empty workfile.
last_key() {
    local n=$1 s
    for s in 100 50 20 10 5 2 1; do
        if ((s <= 99999999 / n)); then
            echo $((n * s))
            return
        fi
    done
}

# Input mode: n lines, then an empty line ends it.
make_input() {
    awk -v n="$1" 'BEGIN {
        print "i"
        for (i = 1; i <= n; i++) printf "line %d of the benchmark workfile\n", i
        print ""
    }'
}

now() { date +%s.%N; }

# Seconds for one run: the workfile, the command line `reps` times, then QUIT.
run_once() {
    local input=$1 cmd=$2 reps=$3 t0 t1
    {
        cat "$input"
        [ -z "$cmd" ] || for ((r = 0; r < reps; r++)); do printf '%s\n' "$cmd"; done
        printf 'quit\ny\n'
    } >"$tmp/run.in"
    t0=$(now)
    (cd "$tmp" && "$norva" <"$tmp/run.in" >"$tmp/run.out")
    t1=$(now)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }'
}

best_of_three() {
    local best="" t i
    for i in 1 2 3; do
        t=$(run_once "$@")
        if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
    done
    echo "$best"
}

# name | command line | repetitions. COPY copies MAIN into TWO again each time; MOVE
# moves all but the last record behind the last one; DELETE ALL runs once.
ops=(
    "POINT last|po KEY|20"
    "COUNT f b|count f b|20"
    "COPY f b MAIN|wf two;co f b main;wf|5"
    "MOVE f p|b;m f p|5"
    "DELETE ALL|de all|1"
)

declare -A result
for n in 250000 1000000; do
    make_input "$n" >"$tmp/in.$n"
    key=$(last_key "$n")
    base=$(best_of_three "$tmp/in.$n" "" 0)
    result[$n,base]=$base
    for i in "${!ops[@]}"; do
        IFS='|' read -r name cmd reps <<<"${ops[$i]}"
        cmd=${cmd//KEY/$key}
        t=$(best_of_three "$tmp/in.$n" "$cmd" "$reps")
        result[$n,$i]=$(awk -v t="$t" -v b="$base" -v r="$reps" \
            'BEGIN { d = (t - b) / r; printf "%.4f", (d < 0 ? 0 : d) }')
    done
    # The commands really saw the whole workfile.
    run_once "$tmp/in.$n" "count f b" 1 >/dev/null
    grep -qx "$n" "$tmp/run.out" || { echo "COUNT f b did not show $n" >&2; exit 1; }
    run_once "$tmp/in.$n" "po $key" 1 >/dev/null
    if grep -q "not found" "$tmp/run.out"; then echo "POINT $key failed" >&2; exit 1; fi
done

row() { # name, seconds for 250k, seconds for 1M
    awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN {
        ratio = (a > 0.0005) ? sprintf("%.2f", b / a) : "-"
        printf "%-16s %10.4f s %10.4f s %8s\n", n, a, b, ratio
    }'
}
printf '%-16s %12s %12s %8s\n' operation 250k 1M ratio
row "(build input)" "${result[250000,base]}" "${result[1000000,base]}"
for i in "${!ops[@]}"; do
    row "${ops[$i]%%|*}" "${result[250000,$i]}" "${result[1000000,$i]}"
done
