#!/bin/sh
# Installs the packages that building and testing norva need, when they are missing, then
# runs make with the arguments given (if any): "sh tools/setup.sh test" works on a fresh
# Debian machine, where even make may be missing.
# Run as root it uses apt-get; otherwise it only names what is missing.
set -e
need="make cmake ninja-build g++ libncurses-dev libgtest-dev python3 pkg-config tmux man-db"
missing=""
for p in $need; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
  else
    echo "norva needs these packages:$missing (install them as root: apt-get install$missing)" >&2
    exit 1
  fi
fi
[ $# -eq 0 ] || exec make "$@"
