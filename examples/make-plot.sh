#!/usr/bin/env bash
# Writes the README's picture, examples/example-foF2.svg: the foF2 plot that --export draws for
# the example month, with the names examples/answers.txt gives. A test checks that the file in
# the project is what this script writes today.
# Usage: examples/make-plot.sh [program, default build/saotables] [SVG file to write]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$root/build/saotables}
target=${2:-$root/examples/example-foF2.svg}
if [ ! -x "$binary" ]; then
  echo "make-plot: no program at $binary (build it first: make build)" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/saotables-plot.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$binary" -q --station "Example Station (synthetic)" --system "Generated soundings" \
  --scaling manual --editing edited -o "$work/tables.txt" --export "$work/month" \
  "$root/examples/example-month.sao"
cp "$work/month/foF2.svg" "$target"
