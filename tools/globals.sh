#!/bin/sh
# Usage: sh tools/globals.sh [BUILD_DIR]   (after a build; prints one line per global)
# Mutable globals of the program's objects: data and bss symbols (B/b/D/d), external (upper
# case) and file-local (lower case), without compiler-made names (guard variables, string
# literals, vtables, local statics of functions).
dir=${1:-build}
for o in $(find $dir/CMakeFiles/norvacore.dir $dir/CMakeFiles/norva.dir -name '*.o' -path '*src*'); do
  nm -C "$o" | awk -v f="${o#*src/}" '$2 ~ /^[BbDd]$/ {print $2, f, substr($0, index($0,$3))}'
done | grep -v -E 'guard variable|\.L|__|::[a-z_]+\(\)::|typeinfo|vtable|\(anonymous namespace\)::.*::' | sort -u
