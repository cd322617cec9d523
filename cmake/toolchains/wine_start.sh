#!/usr/bin/env bash
# Runs a Windows program under wine, as CMake and ctest start the Windows
# build's unit tests and console tests:
#
#   wine_start.sh WINE PROGRAM [ARGUMENT...]
#
# Now and then wine fails to start a program at all: it ends with status 1
# before the program runs, and not a byte is written. Such a start, and only
# such a start, is made again, at most twice, each time with a line on
# standard error that says so. Any other end is the program's own and
# stands. Its standard output and error pass through as they are written,
# copied on the side to tell whether any byte came.
set -u
wine=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkfifo "$scratch/out" "$scratch/err"
for start in 1 2 3; do
  tee "$scratch/out.seen" <"$scratch/out" &
  tee "$scratch/err.seen" <"$scratch/err" >&2 &
  # wine is killed with this script, as when a test's time runs out.
  setpriv --pdeathsig KILL "$wine" "$@" >"$scratch/out" 2>"$scratch/err"
  status=$?
  wait
  if ((status != 1 || start == 3)) ||
    [[ -s $scratch/out.seen || -s $scratch/err.seen ]]; then
    exit "$status"
  fi
  echo "wine did not start $1: starting it again" >&2
done
