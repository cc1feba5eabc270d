#!/bin/bash
# Runs the bulk jobs of norva and standard tools doing the same job on the same file and
# prints, for each command, the median time (with min-max) and peak memory, and for each
# tool the ratio of norva's time to the tool's: the median and min-max of the ratios taken
# round by round.
#
#   bench/run.sh [-r REPEATS] [-s "SIZES"] [-c] [JOB ...]
#
#   JOB      job names (default: every job); see `job_*` below
#   REPEATS  rounds (default 5); each round runs every command of the job once, norva
#            first, and gives one ratio for each tool
#   SIZES    data files by line count (default "1m 10m"; bench/gendata.sh makes them)
#   -c       cold runs as well: each command also runs once a round without its warm-up
#            run (below), straight after the commands before it; printed as a second
#            block marked "cold"
#   NORVA    the binary (default build/norva)
#   SKIP     labels of references to leave out, for example SKIP="vim vimfs" (the slow ones)
#
# Every timed run starts alike ("warm"): the command has just run once untimed, the dirty
# pages of that run are written (sync), and the data file is read once (cat DATA >
# /dev/null). So each command finds the data in memory and gets memory that was touched
# a moment ago (on a virtual machine, memory freed a while ago can cost seconds a
# gigabyte to touch again), and none pays for another's writing or profits from another's
# reading.
#
# Adding a job: write a function job_NAME that sets
#   NORVA_IN   the line-mode input for `norva $DATA` (the program argument loads the file)
#   REFS       an array of "label|command": shell commands doing the same job on $DATA,
#              writing to $OUT where the job writes a file
#   SAME       (optional) the label of the reference whose $OUT must equal norva's
#   NORVA_OUT  (optional) a file for norva's standard output (default: discarded)
#   PASSES     (optional) an array of "name|A-B|C-D": a row that divides the time A less
#              B by the time C less D, round by round (labels of REFS or "norva"; "-B"
#              may be left out)
# DATA, OUT, LINES and work (a scratch folder) are set before the function is called.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
NORVA=${NORVA:-$root/build/norva}
repeats=5
sizes="1m 10m"

# LOAD the file (program argument), FILE it to a new file, END. FILE puts the file on
# disk before it says "Data saved" (fsync of the file and of its directory): "dd" is the
# same durable copy by a standard tool, "cp" a copy that leaves the pages to the kernel.
# The editor writes with fsync by default; "vimfs" asks for it explicitly, so that the
# durable copy is compared whatever the editor's defaults are.
job_file() {
    NORVA_IN=$'file '"$OUT"$'\ny\nend'
    REFS=("cp|cp $DATA $OUT"
          "dd|dd if=$DATA of=$OUT bs=1M conv=fsync status=none"
          "cat|cat $DATA > $OUT"
          "sed|LC_ALL=C sed '/ \$/s/ *\$//' $DATA > $OUT"
          "vim|vim -es -u NONE -i NONE -n -c 'w! $OUT' -c 'q!' $DATA"
          "vimfs|vim -es -u NONE -i NONE -n -c 'set fsync' -c 'w! $OUT' -c 'q!' $DATA")
    SAME=sed
}

# LOAD the file (program argument) and QUIT: reading a file into records against a
# standard tool reading it.
job_load() {
    NORVA_IN=$'quit'
    REFS=("cat|cat $DATA > /dev/null")
}

# The search and modification jobs. The data holds bytes above 127 (UTF-8 text), which
# SORT orders before ASCII (bytes compare as signed), so SORT's output is not compared;
# its order is checked by the tests on an ASCII text.

# LOAD, LOCATE a string that occurs nowhere (every line is searched), END. The reference
# "load" is norva with LOAD and END alone: the search itself takes the difference, which
# the row "search" divides by grep's time.
job_locate() {
    printf 'end\n' > "$work/load.in"
    NORVA_IN=$'l /zqxjkv/\nend'
    REFS=("grep|grep -c zqxjkv $DATA || true"
          "load|$NORVA $DATA < $work/load.in"
          "vim|vim -es -u NONE -i NONE -n -c 'silent! /zqxjkv' -c 'q!' $DATA")
    PASSES=("search|norva-load|grep")
}

# CHANGE of a frequent string, every occurrence in every line, then FILE. Line mode shows
# every changed line: norva's standard output goes to a file. FILE drops the trailing
# blanks that LOAD found, so "sedtrim" (sed, then the same trimming) must equal norva.
job_change() {
    NORVA_IN=$'t\nc /the/THEE/ 99999999 a\nfile '"$OUT"$'\ny\nend'
    NORVA_OUT=$work/shown
    REFS=("sed|LC_ALL=C sed 's/the/THEE/g' $DATA > $OUT"
          "sedtrim|LC_ALL=C sed 's/the/THEE/g; / \$/s/ *\$//' $DATA > $OUT"
          "vim|vim -es -u NONE -i NONE -n -c '%s/the/THEE/g' -c 'w! $OUT' -c 'q!' $DATA")
    SAME=sedtrim
}

# SORT of all records, then FILE.
job_sort() {
    NORVA_IN=$'sort\nfile '"$OUT"$'\ny\nend'
    REFS=("sort|LC_ALL=C sort --parallel=1 $DATA > $OUT"
          "vim|vim -es -u NONE -i NONE -n -c 'sort' -c 'w! $OUT' -c 'q!' $DATA")
}

# EXPAND ALL, then FILE. norva expands the line LOAD kept (trailing blanks dropped), so
# "trimexp" (the same trimming, then expand) must equal norva.
job_expand() {
    NORVA_IN=$'expand all\nfile '"$OUT"$'\ny\nend'
    REFS=("expand|expand $DATA > $OUT"
          "trimexp|LC_ALL=C sed '/ \$/s/ *\$//' $DATA | expand > $OUT"
          "vim|vim -es -u NONE -i NONE -n -c 'set et ts=8' -c 'retab' -c 'w! $OUT' -c 'q!' $DATA")
    SAME=trimexp
}

# Passes over the records after SORT against the same passes after LOAD: SORT relinks
# the records in a new order, so a pass after it may walk memory less orderly. Every
# command is norva: "norva" is LOAD+SORT+FILE, "sort" LOAD+SORT, "sortloc"
# LOAD+SORT+LOCATE, "load" LOAD alone, "file" LOAD+FILE, "locate" LOAD+LOCATE. The rows
# FILE and LOCATE give the pass after SORT (less LOAD+SORT) divided by the same pass
# after LOAD (less LOAD); the column norva/command is left empty.
job_aftersort() {
    printf 'sort\nquit\ny\n' > "$work/sort.in"
    printf 'sort\nl /zqxjkv/\nquit\ny\n' > "$work/sortloc.in"
    printf 'end\n' > "$work/load.in"
    printf 'file %s\ny\nend\n' "$OUT" > "$work/file.in"
    printf 'l /zqxjkv/\nend\n' > "$work/locate.in"
    NORVA_IN=$'sort\nfile '"$OUT"$'\ny\nend'
    REFS=("sort|$NORVA $DATA < $work/sort.in"
          "sortloc|$NORVA $DATA < $work/sortloc.in"
          "load|$NORVA $DATA < $work/load.in"
          "file|$NORVA $DATA < $work/file.in"
          "locate|$NORVA $DATA < $work/locate.in")
    PASSES=("FILE|norva-sort|file-load" "LOCATE|sortloc-sort|locate-load")
    NO_RATIOS=1
}

# UNDO and REDO against the command they take back; every command is norva. "sort" is
# LOAD+SORT, "sortundo" LOAD+SORT+UNDO, "sortredo" LOAD+SORT+UNDO+REDO, and so on for a
# CHANGE of every line ("change"), DELETE ALL ("delall") and a LOAD into the empty
# workfile ("loadcmd": LOAD as a command, which is a step; "empty" starts and ends).
# The rows divide the time of the UNDO (or REDO) by that of the command it reverses,
# round by round: "UNDO SORT" is (sortundo - sort) / (sort - load). The peak memory of
# "change" against "changeundo" and "load" shows what the history of the CHANGE keeps.
job_undo() {
    local quit=$'quit\ny\nend'
    printf 'end\n' > "$work/load.in"
    printf 'sort\n%s\n' "$quit" > "$work/sort.in"
    printf 'sort\nundo\n%s\n' "$quit" > "$work/sortundo.in"
    printf 'sort\nundo\nredo\n%s\n' "$quit" > "$work/sortredo.in"
    printf 't\nc /e/EE/ 99999999\n%s\n' "$quit" > "$work/change.in"
    printf 't\nc /e/EE/ 99999999\nundo\n%s\n' "$quit" > "$work/changeundo.in"
    printf 'de all\n%s\n' "$quit" > "$work/delall.in"
    printf 'de all\nundo\n%s\n' "$quit" > "$work/delallundo.in"
    printf 'load %s\n%s\n' "$DATA" "$quit" > "$work/loadcmd.in"
    printf 'load %s\nundo\n%s\n' "$DATA" "$quit" > "$work/loadundo.in"
    printf '%s\n' "$quit" > "$work/empty.in"
    NORVA_IN=$(cat "$work/sortundo.in")
    REFS=("load|$NORVA $DATA < $work/load.in"
          "sort|$NORVA $DATA < $work/sort.in"
          "sortundo|$NORVA $DATA < $work/sortundo.in"
          "sortredo|$NORVA $DATA < $work/sortredo.in"
          "change|$NORVA $DATA < $work/change.in > /dev/null"
          "changeundo|$NORVA $DATA < $work/changeundo.in > /dev/null"
          "delall|$NORVA $DATA < $work/delall.in"
          "delallundo|$NORVA $DATA < $work/delallundo.in"
          "empty|$NORVA < $work/empty.in"
          "loadcmd|$NORVA < $work/loadcmd.in"
          "loadundo|$NORVA < $work/loadundo.in")
    PASSES=("UNDO SORT|sortundo-sort|sort-load" "REDO SORT|sortredo-sortundo|sort-load"
            "UNDO CHANGE|changeundo-change|change-load" "UNDO DELALL|delallundo-delall|delall-load"
            "UNDO LOAD|loadundo-loadcmd|loadcmd-empty")
    NO_RATIOS=1
}

all_jobs() { declare -F | awk '$3 ~ /^job_/ { sub(/^job_/, "", $3); print $3 }'; }

cold=0
while getopts "r:s:c" o; do
    case $o in
        r) repeats=$OPTARG ;;
        s) sizes=$OPTARG ;;
        c) cold=1 ;;
        *) sed -n '2,/^set -e/s/^# \{0,1\}//p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
jobs=${*:-$(all_jobs)}

[ -x "$NORVA" ] || { echo "run.sh: no binary $NORVA (build first or set NORVA)" >&2; exit 1; }
for s in $sizes; do
    case $s in *m) n=$((${s%m} * 1000000)) ;; *k) n=$((${s%k} * 1000)) ;; *) n=$s ;; esac
    [ -s "$here/data/lines-$s.txt" ] || "$here/gendata.sh" "$n"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/norva-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs one command; appends "seconds kbytes" to the file $2. Warm ($3 empty): the command
# runs once untimed first. Then the dirty pages of the runs before are written and the
# data file is read into memory. The time is the wall clock around the whole command,
# read in microseconds.
measure() {
    local t0 t1
    if [ -z "${3:-}" ]; then
        rm -f "$OUT"
        sh -c "$1" > /dev/null 2> "$work/err" ||
            { echo "run.sh: failed: $1" >&2; cat "$work/err" >&2; exit 1; }
    fi
    rm -f "$OUT"
    sync
    cat "$DATA" > /dev/null
    t0=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$work/time" sh -c "$1" > /dev/null 2> "$work/err" ||
        { echo "run.sh: failed: $1" >&2; cat "$work/err" >&2; exit 1; }
    t1=$EPOCHREALTIME
    echo "$t0 $t1 $(tail -n 1 "$work/time")" | awk '{ printf "%.6f %d\n", $2 - $1, $3 }' >> "$2"
}

# Median, min and max of column $2 of file $1: "median min max".
stats() {
    sort -g -k"$2" "$1" | awk -v k="$2" '{ v[NR] = $k }
        END { printf "%s %s %s\n", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR] }'
}

# Round by round: (A - B) / (C - D) from the time files of the labels in the block $mode
# (warm or cold); "-B" and "-D" are optional. Writes one ratio a line to $2; a round
# whose C - D is not above zero (the noise outweighed the pass) gives none.
ratios() {
    local pass=$1 num den files=() f
    num=${pass%%|*}
    den=${pass#*|}
    for f in ${num%%-*} ${num#*-} ${den%%-*} ${den#*-}; do files+=("$work/t$mode.$f"); done
    [[ $num == *-* ]] || files[1]=/dev/null
    [[ $den == *-* ]] || files[3]=/dev/null
    paste -d'|' <(cut -d' ' -f1 "${files[0]}") <(cut -d' ' -f1 "${files[1]}") \
        <(cut -d' ' -f1 "${files[2]}") <(cut -d' ' -f1 "${files[3]}") |
        awk -F'|' '{ d = $3 - ($4 == "" ? 0 : $4); if (d > 0) printf "%.4f\n", ($1 - ($2 == "" ? 0 : $2)) / d }' > "$2"
}

# The rows of the block $mode: each command's time and memory, its ratio column, the
# passes.
report() {
    local l t tmin tmax mem r p k
    for l in norva "${labels[@]}"; do
        read -r t tmin tmax < <(stats "$work/t$mode.$l" 1)
        mem=$(stats "$work/t$mode.$l" 2 | awk '{ printf "%.1f", $1 / 1024 }')
        r=
        if [ "$l" != norva ] && [ -z "$NO_RATIOS" ]; then
            ratios "norva|$l" "$work/r"
            r=$(stats "$work/r" 1 | awk '{ printf "%.2f (%.2f-%.2f)", $1, $2, $3 }')
        fi
        printf "%-9s %-7s %-8s %8.3f (%.3f-%.3f) %9s  %s\n" "$job" "$s$mode" "$l" "$t" "$tmin" \
            "$tmax" "$mem" "$r"
    done
    for p in "${PASSES[@]}"; do
        ratios "${p#*|}" "$work/r"
        r=$(stats "$work/r" 1 | awk '{ printf "%.2f (%.2f-%.2f)", $1, $2, $3 }')
        k=$(wc -l < "$work/r")
        ((k == 0)) && r="no round above the noise"
        ((k > 0 && k < repeats)) && r="$r, $k of $repeats rounds"
        printf "%-9s %-7s %-8s %-25s %9s  %s\n" "$job" "$s$mode" "${p%%|*}" "($(echo "${p#*|}" | sed 's,|,)/(,'))" "" "$r"
    done
}

printf "%-9s %-7s %-8s %-25s %9s  %s\n" job lines command "seconds median (min-max)" "peak MiB" \
    "norva/command median (min-max)"
for job in $jobs; do
    declare -F "job_$job" > /dev/null || { echo "run.sh: no job $job" >&2; exit 2; }
    for s in $sizes; do
        DATA=$here/data/lines-$s.txt
        OUT=$work/out
        LINES=$s
        SAME=
        NORVA_OUT=
        PASSES=()
        NO_RATIOS=
        "job_$job"
        if [ -n "${SKIP:-}" ]; then
            kept=()
            for ref in "${REFS[@]}"; do
                case " $SKIP " in *" ${ref%%|*} "*) ;; *) kept+=("$ref") ;; esac
            done
            REFS=("${kept[@]}")
        fi
        printf '%s\n' "$NORVA_IN" > "$work/in"
        labels=()
        for ref in "${REFS[@]}"; do labels+=("${ref%%|*}"); done
        modes=("")
        ((cold)) && modes+=(.cold)
        for mode in "${modes[@]}"; do
            for l in norva "${labels[@]}"; do : > "$work/t$mode.$l"; done
        done
        for ((i = 0; i < repeats; i++)); do
            for mode in "${modes[@]}"; do
                measure "$NORVA $DATA < $work/in${NORVA_OUT:+ > $NORVA_OUT}" "$work/t$mode.norva" "${mode#.}"
                [ -e "$OUT" ] && mv "$OUT" "$work/out.norva"
                for ref in "${REFS[@]}"; do
                    measure "${ref#*|}" "$work/t$mode.${ref%%|*}" "${mode#.}"
                    [ -e "$OUT" ] && mv "$OUT" "$work/out.${ref%%|*}"
                done
            done
        done
        for mode in "${modes[@]}"; do report; done
        if [ -n "$SAME" ] && ! cmp -s "$work/out.norva" "$work/out.$SAME"; then
            echo "run.sh: $job $s: norva's output differs from $SAME's" >&2
            exit 1
        fi
        rm -f "$work"/out.*
    done
done
