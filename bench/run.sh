#!/bin/bash
# Runs the bulk jobs of norva and standard tools doing the same job on the same file, in
# the same run, alternating, and prints the median time and peak memory of each and the
# ratio of norva's time to the tool's.
#
#   bench/run.sh [-r REPEATS] [-s "SIZES"] [JOB ...]
#
#   JOB      job names (default: every job); see `job_*` below
#   REPEATS  runs of each command (default 3); the median is shown
#   SIZES    data files by line count (default "1m 10m"; bench/gendata.sh makes them)
#   NORVA    the binary (default build/norva)
#
# Adding a job: write a function job_NAME that sets
#   NORVA_IN   the line-mode input for `norva $DATA` (the program argument loads the file)
#   REFS       an array of "label|command": shell commands doing the same job on $DATA,
#              writing to $OUT where the job writes a file
#   SAME       (optional) the label of the reference whose $OUT must equal norva's
#   NORVA_OUT  (optional) a file for norva's standard output (default: discarded)
# DATA, OUT and LINES are set before the function is called.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
NORVA=${NORVA:-$root/build/norva}
repeats=3
sizes="1m 10m"

# LOAD the file (program argument), FILE it to a new file, END. FILE puts the file on
# disk before it says "Data saved" (fsync of the file and of its directory): "dd" is the
# same durable copy by a standard tool, "cp" a copy that leaves the pages to the kernel.
job_file() {
    NORVA_IN=$'file '"$OUT"$'\ny\nend'
    REFS=("cp|cp $DATA $OUT"
          "dd|dd if=$DATA of=$OUT bs=1M conv=fsync status=none"
          "cat|cat $DATA > $OUT"
          "sed|LC_ALL=C sed '/ \$/s/ *\$//' $DATA > $OUT"
          "vim|vim -es -u NONE -i NONE -n -c 'w! $OUT' -c 'q!' $DATA")
    SAME=sed
}

# The search and modification jobs. The data holds bytes above 127 (UTF-8 text), which
# SORT orders before ASCII (bytes compare as signed), so SORT's output is not compared;
# its order is checked by the tests on an ASCII text.

# LOAD, LOCATE a string that occurs nowhere (every line is searched), END. The reference
# "load" is norva with LOAD and END alone: the search itself takes the difference.
job_locate() {
    printf 'end\n' > "$work/load.in"
    NORVA_IN=$'l /zqxjkv/\nend'
    REFS=("grep|grep -c zqxjkv $DATA || true"
          "load|$NORVA $DATA < $work/load.in"
          "vim|vim -es -u NONE -i NONE -n -c 'silent! /zqxjkv' -c 'q!' $DATA")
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

all_jobs() { declare -F | awk '$3 ~ /^job_/ { sub(/^job_/, "", $3); print $3 }'; }

while getopts "r:s:" o; do
    case $o in
        r) repeats=$OPTARG ;;
        s) sizes=$OPTARG ;;
        *) sed -n '2,20s/^# \{0,1\}//p' "$0"; exit 2 ;;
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

# Runs one command; appends "seconds kbytes" to the file $2. Every command starts with
# no dirty pages left by the one before it, so none pays for another's writing.
measure() {
    rm -f "$OUT"
    sync
    /usr/bin/time -f "%e %M" -o "$work/time" sh -c "$1" > /dev/null 2> "$work/err" ||
        { echo "run.sh: failed: $1" >&2; cat "$work/err" >&2; exit 1; }
    tail -n 1 "$work/time" >> "$2"
}

median() { sort -n -k"$2" "$1" | awk -v k="$2" '{ v[NR] = $k } END { print v[int((NR + 1) / 2)] }'; }

printf "%-8s %-5s %-6s %9s %10s %11s\n" job lines tool seconds "peak MiB" "norva/tool"
for job in $jobs; do
    declare -F "job_$job" > /dev/null || { echo "run.sh: no job $job" >&2; exit 2; }
    for s in $sizes; do
        DATA=$here/data/lines-$s.txt
        OUT=$work/out
        LINES=$s
        SAME=
        NORVA_OUT=
        "job_$job"
        printf '%s\n' "$NORVA_IN" > "$work/in"
        : > "$work/t.norva"
        for ref in "${REFS[@]}"; do : > "$work/t.${ref%%|*}"; done
        for ((i = 0; i < repeats; i++)); do
            measure "$NORVA $DATA < $work/in${NORVA_OUT:+ > $NORVA_OUT}" "$work/t.norva"
            [ -e "$OUT" ] && mv "$OUT" "$work/out.norva"
            for ref in "${REFS[@]}"; do
                measure "${ref#*|}" "$work/t.${ref%%|*}"
                [ -e "$OUT" ] && mv "$OUT" "$work/out.${ref%%|*}"
            done
        done
        nt=$(median "$work/t.norva" 1)
        printf "%-8s %-5s %-6s %9.2f %10.1f\n" "$job" "$s" norva "$nt" \
            "$(echo "$(median "$work/t.norva" 2) / 1024" | bc -l)"
        for ref in "${REFS[@]}"; do
            l=${ref%%|*}
            t=$(median "$work/t.$l" 1)
            printf "%-8s %-5s %-6s %9.2f %10.1f %11.2f\n" "$job" "$s" "$l" "$t" \
                "$(echo "$(median "$work/t.$l" 2) / 1024" | bc -l)" \
                "$(echo "if ($t > 0) $nt / $t else 0" | bc -l)"
        done
        if [ -n "$SAME" ] && ! cmp -s "$work/out.norva" "$work/out.$SAME"; then
            echo "run.sh: $job $s: norva's output differs from $SAME's" >&2
            exit 1
        fi
        rm -f "$work"/out.*
    done
done
