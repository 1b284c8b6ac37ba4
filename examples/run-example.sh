#!/usr/bin/env bash
# Runs the program on the bundled example month with the scripted answers (examples/answers.txt,
# read from the examples/ folder), writes the tables to out/example-tables.txt and shows page 1.
# Usage: examples/run-example.sh [path of the program, default build/saotables]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ]; then
  binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
  binary=$root/build/saotables
fi
if [ ! -x "$binary" ]; then
  echo "run-example: no program at $binary (build it first: make build)" >&2
  exit 1
fi
tables=$root/out/example-tables.txt
mkdir -p "$root/out"
rm -f "$tables"
cd "$root/examples"
"$binary" < answers.txt
if [ ! -s "$tables" ]; then
  echo "run-example: the program wrote no tables to out/example-tables.txt" >&2
  exit 1
fi
echo
echo "First page of out/example-tables.txt:"
# Pages begin with a form feed; page 1 ends where the second one begins.
awk 'NR > 1 && /^\f/ { exit } { print }' "$tables" | tr -d '\f\r'
