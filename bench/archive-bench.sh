#!/usr/bin/env bash
# A station's year in one run: generates a year (2021) of 5-minute per-sounding files in a
# tree YYYY/DDD/ (105,120 files, as stations keep them) and times `--each-month -r` over it
# beside `tar cf - 2021 | cat > /dev/null` over the same tree (one process that opens and reads
# every file once), on all cpus and on one; on one cpu also beside the sum of twelve runs,
# each over the day folders of one month; then what --export (each month's files and the
# archive's overview) adds, and the peak memory for a quarter and for the year. Medians of
# SAOTABLES_ARCHIVE_RUNS (3) alternating runs, files cached. Then a network's archive of five
# real stations, per file beside this year (bench/network-bench.sh).
# Usage: bench/archive-bench.sh <build-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
generator=$build/sao_generator
program=$build/saotables
runs=${SAOTABLES_ARCHIVE_RUNS:-3}
cores=$(nproc 2>/dev/null || echo 1)
work=$(mktemp -d /tmp/saotables-archive.XXXXXX)
memory=$(mktemp -d /dev/shm/saotables-archive.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$memory"' EXIT

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
wall() {
  local start=$EPOCHREALTIME
  "$@" > /dev/null 2>&1 || { echo "archive-bench: failed: $*" >&2; exit 1; }
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f", b - a }'
}

echo
echo "== a year of per-sounding files: 2021 at 5 minutes in a tree YYYY/DDD/"
for month in $(seq 1 12); do
  "$generator" --preset bench --year 2021 --month "$month" --cadence 5 --folder "$work/flat" > /dev/null
done
# GN000_2021DDDHHMMSS.SAO into 2021/DDD/, a day at a time.
for day in $(seq -w 1 365); do
  mkdir -p "$work/2021/$day"
  mv "$work/flat/GN000_2021$day"*.SAO "$work/2021/$day/"
done
rmdir "$work/flat"
sync -f "$work" 2>/dev/null || sync
awk -v n="$(find "$work/2021" -type f | wc -l)" -v b="$(du -sb "$work/2021" | cut -f1)" \
  'BEGIN { printf "input: %d files, %.1f MB\n", n, b / 1e6 }'
cd "$work"
tar cf - 2021 | cat > /dev/null  # into the page cache

tables=(-q --station "Benchmark station" --system "Benchmark system")
pin=()
tar_year() { "${pin[@]}" sh -c 'tar cf - 2021 | cat > /dev/null'; }
each_month() { "${pin[@]}" "$program" "${tables[@]}" --each-month -r -o "$memory/t-{year}-{month}.txt" 2021; }
each_export() {
  "${pin[@]}" "$program" "${tables[@]}" --each-month -r -o "$memory/t-{year}-{month}.txt" \
    --export "$memory/export" 2021
}
# The day folders of each month, one run a month.
month_folders=()
for month in $(seq 1 12); do
  first=$(date -u -d "2021-$month-01" +%j)
  last=$(date -u -d "2021-$month-01 +1 month -1 day" +%j)
  folders=""
  for day in $(seq "$((10#$first))" "$((10#$last))"); do folders+=" 2021/$(printf %03d "$day")"; done
  month_folders+=("$folders")
done
twelve_runs() {
  local month
  for month in $(seq 0 11); do
    # shellcheck disable=SC2086
    "${pin[@]}" "$program" "${tables[@]}" -o "$memory/m-$month.txt" ${month_folders[$month]}
  done
}

row() {
  local label=$1 cpus=$2 i t=() e=() s=()
  pin=()
  [ -n "$cpus" ] && pin=(taskset -c "$cpus")
  for i in $(seq "$runs"); do
    t+=("$(wall tar_year)")
    e+=("$(wall each_month)")
    [ -n "$cpus" ] && s+=("$(wall twelve_runs)")
  done
  local tm em sm
  tm=$(median "${t[@]}")
  em=$(median "${e[@]}")
  if [ -n "$cpus" ]; then
    sm=$(median "${s[@]}")
    awk -v l="$label" -v t="$tm" -v e="$em" -v s="$sm" \
      'BEGIN { printf "%-12s %9.3f s %9.3f s %9.3f s %7.2fx %7.2fx\n", l, t, e, s, e / t, e / s }'
  else
    awk -v l="$label" -v t="$tm" -v e="$em" \
      'BEGIN { printf "%-12s %9.3f s %9.3f s %11s %7.2fx %8s\n", l, t, e, "", e / t, "" }'
  fi
  pin=()
}
echo "medians of $runs alternating runs; ratios: each-month / tar, each-month / twelve runs"
printf '%-12s %11s %11s %11s %8s %8s\n' "cpus" "tar" "each-month" "12 runs" "ratio" "ratio"
row "all ($cores)" ""
row "one (0)" "0"
echo "(goals: at most 0.5x tar on all cpus; on one at most 1.2x tar and 1.1x the twelve runs)"

t=() x=()
for i in $(seq "$runs"); do
  t+=("$(wall each_month)")
  x+=("$(wall each_export)")
done
awk -v t="$(median "${t[@]}")" -v x="$(median "${x[@]}")" \
  'BEGIN { printf "--export (each month and the overview, in memory): %.3f s against %.3f s: %+.1f%%\n", x, t, (x / t - 1) * 100 }'
overview_ms=$("$build/archive_overview_bench" 12 "$memory/overview")
awk -v o="$overview_ms" -v t="$(median "${t[@]}")" \
  'BEGIN { printf "the overview alone (months.csv, 14 plots, index.html of 12 months): %.1f ms, %.1f%% of the run\n", o, o / 10 / t }'
echo "(goal: the overview adds under 10 %)"

# What --keep-going and --drop-repeats cost on the year, and the year with 1 % of its files
# damaged (1,051 of 105,120: a line of garbage in place of the record) read with --keep-going,
# which ends with exit status 3.
cp -al 2021 2021-damaged
find 2021-damaged -type f | sort | awk 'NR % 100 == 50' | head -1051 | while read -r file; do
  rm "$file" && echo "garbage line" > "$file"
done
tar cf - 2021-damaged | cat > /dev/null
each_flag() { "$program" "${tables[@]}" "$@" --each-month -r -o "$memory/f-{year}-{month}.txt" 2021; }
keep_going() { each_flag -k; }
drop_repeats() { each_flag --drop-repeats; }
damaged_year() {
  "$program" "${tables[@]}" -k --each-month -r -o "$memory/d-{year}-{month}.txt" 2021-damaged
  [ $? -eq 3 ]
}
t=() k=() r=() d=()
for i in $(seq "$runs"); do
  t+=("$(wall each_month)")
  k+=("$(wall keep_going)")
  r+=("$(wall drop_repeats)")
  d+=("$(wall damaged_year)")
done
awk -v t="$(median "${t[@]}")" -v k="$(median "${k[@]}")" -v r="$(median "${r[@]}")" \
  -v d="$(median "${d[@]}")" 'BEGIN {
    printf "-k: %.3f s, --drop-repeats: %.3f s, against %.3f s: %+.1f%%, %+.1f%%\n", k, r, t, (k / t - 1) * 100, (r / t - 1) * 100
    printf "1 %% of the files damaged, with -k: %.3f s, %.2fx the clean year\n", d, d / t }'
echo "(goals: -k and --drop-repeats at most 3 % more; the damaged year at most 1.2x the clean one)"

if [ -x /usr/bin/time ]; then
  quarter=()
  for month in 0 1 2; do quarter+=(${month_folders[$month]}); done
  /usr/bin/time -f '%M' -o "$work/rss.txt" "$program" "${tables[@]}" --each-month \
    -o "$memory/q-{year}-{month}.txt" "${quarter[@]}" > /dev/null 2>&1
  awk '{ printf "peak memory (RSS), --each-month over a quarter: %.1f MB\n", $1 / 1024 }' "$work/rss.txt"
  /usr/bin/time -f '%M' -o "$work/rss.txt" "$program" "${tables[@]}" --each-month -r \
    -o "$memory/t-{year}-{month}.txt" 2021 > /dev/null 2>&1
  awk '{ printf "peak memory (RSS), --each-month over the year: %.1f MB\n", $1 / 1024 }' "$work/rss.txt"
  /usr/bin/time -f '%M' -o "$work/rss.txt" "$program" "${tables[@]}" --each-month -r \
    -o "$memory/t-{year}-{month}.txt" --export "$memory/export" 2021 > /dev/null 2>&1
  awk '{ printf "peak memory (RSS), --each-month --export over the year: %.1f MB\n", $1 / 1024 }' "$work/rss.txt"
  echo "(goal: at most 32 MB, not growing with the months)"
  # Out of time order: the day folders taken one day of each month in turn, so that every
  # month is met again and again.
  shuffled=()
  for day in $(seq 0 30); do
    for month in $(seq 0 11); do
      read -r -a folders <<< "${month_folders[$month]}"
      [ "$day" -lt "${#folders[@]}" ] && shuffled+=("${folders[$day]}")
    done
  done
  start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/rss.txt" "$program" "${tables[@]}" --each-month \
    -o "$memory/s-{year}-{month}.txt" "${shuffled[@]}" > /dev/null 2>&1
  awk -v a="$start" -v b="$EPOCHREALTIME" -v rss="$(cat "$work/rss.txt")" \
    'BEGIN { printf "out of time order (a day of each month in turn): %.3f s, peak memory %.1f MB\n", b - a, rss / 1024 }'
  for month in $(seq -w 1 12); do
    cmp -s "$memory/s-2021-$month.txt" "$memory/t-2021-$month.txt" ||
      { echo "archive-bench: 2021-$month out of time order differs" >&2; exit 1; }
  done
  echo "(the months out of time order are the same bytes as in time order)"
fi

# A network's archive of five real stations, per file beside this year.
bash "$here/network-bench.sh" "$build" "$work/2021"
