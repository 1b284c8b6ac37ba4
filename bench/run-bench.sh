#!/usr/bin/env bash
# Throughput of the whole program on a large month: generates the bench month (1-minute
# cadence, full trace groups, about 120 MB) into /tmp, and runs the program on it with piped
# answers: wall time, MB/s and peak memory. When the real files are at hand beside the project
# (../shared/realdata), does the same with the Tromsø file repeated to about the same size.
# Usage: bench/run-bench.sh <build-dir>
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: bench/run-bench.sh <build-dir>" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
generator=$build/sao_generator
program=$build/saotables
for tool in "$generator" "$program"; do
  if [ ! -x "$tool" ]; then
    echo "run-bench: $tool is missing; build the project first (make build)" >&2
    exit 1
  fi
done

work=$(mktemp -d /tmp/saotables-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Peak memory comes from GNU time; install it when it is missing and we may.
time_tool=/usr/bin/time
if [ ! -x "$time_tool" ] && [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "Installing the Debian package time for the memory figure ..."
  apt-get update -qq >/dev/null 2>&1 || true
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null 2>&1 || true
fi
if [ ! -x "$time_tool" ] || ! "$time_tool" -v true >/dev/null 2>&1; then
  time_tool=
  echo "(no GNU time: peak memory is not measured)"
fi

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# measure <label> <file name in $work>
measure() {
  local label=$1 name=$2
  local file=$work/$name
  local bytes lines start end wc_seconds seconds status
  bytes=$(stat -c %s "$file")
  lines=$(wc -l < "$file")
  echo
  echo "== $label"
  awk -v b="$bytes" -v l="$lines" \
    'BEGIN { printf "input: %d bytes (%.1f MB), %d lines\n", b, b / 1e6, l }'

  start=$(now)
  wc -l < "$file" > /dev/null
  end=$(now)
  wc_seconds=$(elapsed "$start" "$end")
  awk -v s="$wc_seconds" -v b="$bytes" \
    'BEGIN { printf "wc -l: %.3f s (%.0f MB/s)\n", s, (s > 0 ? b / 1e6 / s : 0) }'

  # The answers, as an operator would type them; names relative to $work, where the run is.
  printf '%s\n' "$name" "$name.tables" "Benchmark station" "Benchmark system" 1 1 > "$work/answers"
  status=0
  start=$(now)
  if [ -n "$time_tool" ]; then
    (cd "$work" && "$time_tool" -v -o "$work/time.txt" "$program" < answers \
      > console.txt 2> errors.txt) || status=$?
  else
    (cd "$work" && "$program" < answers > console.txt 2> errors.txt) || status=$?
  fi
  end=$(now)
  seconds=$(elapsed "$start" "$end")
  awk -v s="$seconds" -v b="$bytes" \
    'BEGIN { printf "program: %.3f s wall, %.1f MB/s\n", s, (s > 0 ? b / 1e6 / s : 0) }'
  if [ -n "$time_tool" ]; then
    awk -F': ' '/Maximum resident set size/ { printf "peak memory (RSS): %.1f MB\n", $2 / 1024 }' \
      "$work/time.txt"
  fi
  echo "exit status: $status"
  if [ -f "$work/$name.tables" ]; then
    echo "tables: $(stat -c %s "$work/$name.tables") bytes, $(wc -l < "$work/$name.tables") lines"
  else
    echo "tables: none written"
  fi
  # What the program showed, without the dialogue's prompts: its notices, counted by kind.
  local notices
  notices=$(tr -d '\r' < "$work/console.txt" | grep -v -x -F \
    -e "Enter name of input file." -e "Enter name of output file." \
    -e "Enter ionosonde station name, A30" -e "Enter ionosonde system name, A30" \
    -e "Scaling Type" -e "      - Enter 1 for Manual scaling " \
    -e "      - Enter 2 for Automatic scaling " -e "Data Editing " \
    -e "      - Enter 1 for Edited " -e "      - Enter 2 for Not-edited" \
    -e "      - Enter 3 for Mixed" || true)
  if [ -n "$notices" ]; then
    echo "console notices ($(printf '%s\n' "$notices" | wc -l) lines), by kind:"
    printf '%s\n' "$notices" | sed -E 's/[0-9]+/N/g' | sort | uniq -c | sort -rn | head -5
  else
    echo "console notices: none"
  fi
  if [ -s "$work/errors.txt" ]; then
    echo "standard error:"
    tr -d '\r' < "$work/errors.txt" | head -5
  fi
  rm -f "$work/$name.tables"
}

echo "Generating the bench month into $work ..."
start=$(now)
"$generator" --preset bench -o "$work/bench.sao"
echo "generated in $(elapsed "$start" "$(now)") s"
measure "generated month: 1-minute cadence, full trace groups" bench.sao
bench_bytes=$(stat -c %s "$work/bench.sao")
rm -f "$work/bench.sao"

real_file=$root/../shared/realdata/tromso-2020-04-04_08-15min.sao
if [ -f "$real_file" ]; then
  one=$(stat -c %s "$real_file")
  copies=$(( (bench_bytes + one - 1) / one ))
  for _ in $(seq "$copies"); do cat "$real_file"; done > "$work/tromso.sao"
  measure "real SAO-4 file (Tromsø, five days at 15 minutes) repeated $copies times" tromso.sao
  rm -f "$work/tromso.sao"
else
  echo
  echo "(no real files at $root/../shared/realdata: the real-file measurement is skipped)"
fi
