#!/bin/sh
# Writes the benchmark files bench/data/lines-1m.txt and bench/data/lines-10m.txt: real
# text from this machine (licence texts, copyright files, manual pages), reflowed into
# lines of 40 to 100 bytes, with some empty lines, some tabs and some trailing blanks.
# The same machine always gives the same files. Existing files are kept.
#   bench/gendata.sh [LINES ...]     default: 1000000 10000000
set -eu
here=$(cd "$(dirname "$0")" && pwd)
data="$here/data"
mkdir -p "$data"
pool="$data/pool.txt"

if [ ! -s "$pool" ]; then
    {
        cat /usr/share/common-licenses/* 2>/dev/null || true
        find /usr/share/doc -name copyright -type f 2>/dev/null | sort | xargs cat 2>/dev/null || true
        find /usr/share/man/man1 /usr/share/man/man5 /usr/share/man/man7 -name '*.gz' 2>/dev/null |
            sort | head -n 3000 | xargs zcat 2>/dev/null | grep -v '^\.\\"' || true
    } | LC_ALL=C tr -d '\r' | LC_ALL=C grep -v -e '^[[:space:]]*$' -e '[^ ]\{26,\}' > "$pool"
fi
[ -s "$pool" ] || { echo "gendata: no text found under /usr/share" >&2; exit 1; }

name_of() {
    case $1 in
        *000000) echo "lines-${1%000000}m.txt" ;;
        *000) echo "lines-${1%000}k.txt" ;;
        *) echo "lines-$1.txt" ;;
    esac
}

for n in ${*:-1000000 10000000}; do
    out="$data/$(name_of "$n")"
    [ -s "$out" ] && continue
    # Pool lines are joined into one stream of text and cut at a blank near a target
    # length drawn from 40..100; the pool is read again from the start when it runs out.
    LC_ALL=C awk -v want="$n" -v pool="$pool" '
        function refill(   line) {
            while (length(buf) < 120) {
                if ((getline line < pool) <= 0) { close(pool); getline line < pool }
                gsub(/^[ ]+|[ ]+$/, "", line)
                buf = (buf == "") ? line : buf " " line
            }
        }
        BEGIN {
            srand(20240601)
            for (i = 0; i < want; i++) {
                r = rand()
                if (r < 0.04) { print ""; continue }
                refill()
                target = 40 + int(rand() * 61)
                cut = target
                while (cut > 40 && substr(buf, cut + 1, 1) != " ") cut--
                if (substr(buf, cut + 1, 1) != " ") cut = target
                line = substr(buf, 1, cut)
                buf = substr(buf, cut + 1)
                sub(/^ /, "", buf)
                if (r < 0.09) line = "\t" line
                else if (r < 0.12) { sub(/ /, "\t", line) }
                if (rand() < 0.05) line = line substr("    ", 1, 1 + int(rand() * 4))
                print line
            }
        }' > "$out.tmp"
    mv "$out.tmp" "$out"
    echo "gendata: $out: $(wc -l < "$out") lines, $(wc -c < "$out") bytes"
done
