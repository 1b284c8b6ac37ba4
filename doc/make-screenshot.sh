#!/usr/bin/env bash
# Makes doc/month-page.png, the README's picture of the month's page: the example month
# exported, its index.html opened in headless chromium.
# Usage: doc/make-screenshot.sh [path of the program, default build/saotables]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/saotables}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" -q --station "Example Station (synthetic)" --system "Generated soundings" \
  --scaling manual --editing edited -o "$work/tables.txt" --export "$work/march" \
  "$root/examples/example-month.sao"
chromium --headless --disable-gpu --no-sandbox --disable-background-networking --no-first-run \
  --screenshot="$work/page.png" --window-size=1000,760 "file://$work/march/index.html" \
  >/dev/null 2>&1
mv "$work/page.png" "$root/doc/month-page.png"
