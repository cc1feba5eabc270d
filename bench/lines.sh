#!/usr/bin/env bash
# Times the line commands on workfiles of 1,000,000 and 10,000,000 records, inside one
# norva process: the workfile is built first (input mode), then the script sends a batch
# of the same command line and waits until norva has answered all of it. Only that wait
# is timed, so neither the start of the process nor the building of the workfile is in
# the figure, and nothing is subtracted. Each batch gives one time per command; the
# median of the rounds is printed with their min-max, and the ratio of the last size's
# median to the first's (10 means the work grows linearly with the records).
#
#   bench/lines.sh [-r ROUNDS] [-n "COUNTS"] [path/to/norva]
#
#   ROUNDS   batches timed of each command (default 5)
#   COUNTS   workfile sizes in records (default "1000000 10000000"); MOVE 1,000 takes
#            its records from the first quarter, so each needs 40,000 * ROUNDS records
#
# norva answers a batch in order; the end of a batch is a word that is no command, whose
# message comes after everything the batch printed (norva writes its messages out before
# it reads the next line). A batch whose lines give any message it should not (a record
# not found, a refused command) stops the script.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
rounds=5
counts="1000000 10000000"
while getopts "r:n:" o; do
    case $o in
        r) rounds=$OPTARG ;;
        n) counts=$OPTARG ;;
        *) sed -n '2,/^set -e/s/^# \{0,1\}//p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
norva=${1:-$here/../build/norva}
[ -x "$norva" ] || { echo "no binary at $norva (give its path)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp NORVAIP=- TERM=dumb

# The step input mode numbers n records appended to an empty workfile with: the largest
# of these that keeps the last number within 8 digits. Record j is numbered j * step.
step_for() {
    local n=$1 s
    for s in 100 50 20 10 5 2 1; do
        if ((s <= 99999999 / n)); then
            echo "$s"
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

# The operations: name | command line | lines in a batch | "once" (a fresh process for
# each round, for a command that cannot run twice on the same workfile) | the answers
# the command may give: "renum" (records renumbered), "created" (a workfile created);
# any other answer than these and COUNT's stops the script; "sorted", "undone" and
# "redone" allow SORT's, UNDO's and REDO's answers | a command line sent before the first batch, untimed, whose
# answers are not checked ("\n" separates its lines). In a command
# line, K(e) is the number of record e of the workfile as built, where e may use n (the
# records) and r (the count of this command line in the process, from 0). Records that
# INPUT, COPY and MOVE put after a record may renumber the records that follow it, so the
# lines of a batch work from the middle towards the top: each points at a record before
# the ones the lines before it touched, whose number is still the one it was built with.
# The first entry sends the end word alone: the time of a batch's round trip, which is
# in every figure (divided by the lines of the batch) and not subtracted.
ops=(
    "(round trip)||0||"
    "POINT last|po K(n)|100||"
    "COUNT f b|count f b|5||"
    "INPUT 1 line|po K(n/2-r);i /an added line/|100||renum"
    "COPY 1,000|po K(n/2-r);co K(1) K(1000)|10||renum"
    "MOVE 1,000|po K(n/2-r);m K(n/4-1000*r-999) K(n/4-1000*r)|10||renum"
    "DL 1,000|dl K(n/2-1000*r-999) K(n/2-1000*r)|10||"
    "MOVE f p|b;m f p|2||renum"
    "COPY f b MAIN|wf two;co f b main;wf|1|once|renum created"
    "DELETE ALL|de all|1|once|"
    "UNDO DEL ALL|undo|1|once|undone|de all"
    "REDO DEL ALL|redo|1|once|redone|de all\nundo"
    "SORT|sort|1|once|sorted"
    "UNDO SORT|undo|1|once|undone|sort"
    "REDO SORT|redo|1|once|redone|sort\nundo"
    "REKEY|rekey 1 1|1|once|renum"
    "UNDO REKEY|undo|1|once|undone|rekey 1 1"
    "LOAD (empty)|load lines.txt|1|once||file lines.txt\ny\nde all"
    "UNDO LOAD|undo|1|once|undone|file lines.txt\ny\nde all\nload lines.txt"
)

# The command line for count r of a process on n records numbered by step.
expand_line() {
    local line=$1 n=$2 r=$3 step=$4 e
    while [[ $line =~ K\(([^\)]*)\) ]]; do
        e=${BASH_REMATCH[1]}
        e=${e//n/$n}
        e=${e//r/$r}
        line=${line/"${BASH_REMATCH[0]}"/$(printf '%d' $(((e) * step)))}
    done
    printf '%s\n' "$line"
}

marker=zzbenchmark

# norva ended before its answer: says where, with its exit status and its last words.
norva_ended() {
    local status=0
    wait "$NV_PID" 2>/dev/null || status=$?
    echo "lines.sh: norva ended (exit status $status) during $name on $n records" >&2
    tail -n 5 "$tmp/got" >&2
    exit 1
}

# Sends text to norva; a write to a norva that has ended fails instead of killing the
# script (SIGPIPE is ignored below).
send() {
    printf '%s' "$1" >&"${NV[1]}" 2>/dev/null || norva_ended
}
trap '' PIPE

# Reads norva's answers up to the marker's message; the lines before it go to $tmp/got.
await_marker() {
    local line
    : >"$tmp/got"
    while IFS= read -r -t 3600 -u "${NV[0]}" line; do
        case $line in
            *"no such command"* | *"gibt es nicht"*) return 0 ;;
        esac
        printf '%s\n' "$line" >>"$tmp/got"
    done
    norva_ended
}

# Checks a batch's answers: COUNT shows the records, a command may give the answers its
# entry allows ($3), nothing else answers.
check_got() {
    local name=$1 n=$2 answers=$3 allowed='^$'
    [ "$name" = "COUNT f b" ] && allowed="^$n\$"
    [[ $answers == *renum* ]] && allowed="$allowed|^(Renumbered|Neu nummeriert)\$"
    [[ $answers == *created* ]] && allowed="$allowed|^(Workfile created|Arbeitsdatei angelegt)\$"
    [[ $answers == *sorted* ]] && allowed="$allowed|^(Sorted|Sortiert)\$"
    [[ $answers == *undone* ]] && allowed="$allowed|^(1 step undone|1 Schritt r.*ckg.*ngig gemacht)\$"
    [[ $answers == *redone* ]] && allowed="$allowed|^(1 step made again|1 Schritt wiederhergestellt)\$"
    grep -qvE "$allowed" "$tmp/got" || return 0
    echo "lines.sh: $name on $n records answered:" >&2
    sort "$tmp/got" | uniq -c | head >&2
    exit 1
}

# One process: builds n records, then times `batches` batches of the operation; appends
# each batch's seconds per command line to $tmp/t.
run_process() {
    local n=$1 cmd=$2 reps=$3 batches=$4 renum=$5 before=$6 step count=0 b i t0 t1 batch
    step=$(step_for "$n")
    rm -f "$tmp/lines.txt"
    coproc NV { cd "$tmp" && exec "$norva" 2>&1; }
    cat "$tmp/in.$n" >&"${NV[1]}" 2>/dev/null || norva_ended
    send "$marker"$'\n'
    await_marker
    if [ -n "$before" ]; then
        send "$(printf '%b' "$before")"$'\n'"$marker"$'\n'
        await_marker
    fi
    for ((b = 0; b < batches; b++)); do
        batch=
        for ((i = 0; i < reps; i++)); do
            batch+=$(expand_line "$cmd" "$n" "$count" "$step")$'\n'
            count=$((count + 1))
        done
        batch+=$marker$'\n'
        # Only builtins run between the two clock readings.
        t0=$EPOCHREALTIME
        send "$batch"
        await_marker
        t1=$EPOCHREALTIME
        check_got "$name" "$n" "$renum"
        awk -v a="$t0" -v b="$t1" -v r="$reps" 'BEGIN { printf "%.6f\n", (b - a) / (r > 0 ? r : 1) }' >>"$tmp/t"
    done
    send $'quit\ny\n'
    exec {NV[1]}>&-
    wait "$NV_PID" || true
}

# "median min max" of the numbers in $1.
stats() {
    sort -g "$1" | awk '{ v[NR] = $1 }
        END { printf "%s %s %s\n", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR] }'
}

declare -A result
for n in $counts; do
    make_input "$n" >"$tmp/in.$n"
    for i in "${!ops[@]}"; do
        IFS='|' read -r name cmd reps once renum before <<<"${ops[$i]}"
        : >"$tmp/t"
        if [ -n "$once" ]; then
            for ((p = 0; p < rounds; p++)); do run_process "$n" "$cmd" "$reps" 1 "$renum" "$before"; done
        else
            run_process "$n" "$cmd" "$reps" "$rounds" "$renum" "$before"
        fi
        result[$n,$i]=$(stats "$tmp/t")
    done
done

# Seconds as milliseconds with three figures after the point.
ms() { awk -v t="$1" 'BEGIN { printf "%.3f", t * 1000 }'; }

set -- $counts
first=$1
last=${!#}
printf '%-14s' operation
for n in $counts; do printf ' %-34s' "$n records: ms median (min-max)"; done
(($# > 1)) && printf ' %s' "ratio"
printf '\n'
for i in "${!ops[@]}"; do
    printf '%-14s' "${ops[$i]%%|*}"
    for n in $counts; do
        read -r m lo hi <<<"${result[$n,$i]}"
        printf ' %-34s' "$(ms "$m") ($(ms "$lo")-$(ms "$hi"))"
    done
    if (($# > 1)); then
        read -r a _ <<<"${result[$first,$i]}"
        read -r b _ <<<"${result[$last,$i]}"
        awk -v a="$a" -v b="$b" 'BEGIN { if (a > 0) printf " %.2f", b / a; else printf " -" }'
    fi
    printf '\n'
done
