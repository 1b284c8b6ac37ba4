#!/usr/bin/env bash
# Throughput of the whole program on a large month: generates the bench month (1-minute
# cadence, full trace groups, about 120 MB) into /tmp, and runs the program on it with piped
# answers: wall time against `wc -l` on the same cached file (medians of alternating runs, on
# all cpus, on two and on one), the ratio, MB/s and peak memory. SAOTABLES_BENCH_RUNS sets the
# number of runs (7). When the real files are at hand beside the project
# (../shared/realdata), does the same with the Tromsø file repeated to about the same size.
# Then many files and compressed input, run with options: a 5-minute month as 8928
# per-sounding files in one folder against the same records as one file and
# `cat folder/* > /dev/null`, and the bench month gzip-compressed against the plain file and
# `zcat FILE > /dev/null`, the bench month's soundings as SAO-XML (traces and profiles
# included) against the SAO text and `xmllint --stream --noout`, and the bench month with and
# without --export (medians of alternating runs, on all cpus, on two and on one, peak memory),
# then inputs of pathological shape (empty, blank and CR LF lines, lone CRs, no line end, runs
# of two-line records) in the same way as the bench month, a station's year of per-sounding
# files with --each-month (bench/archive-bench.sh), and the Python package
# (bench/python-bench.sh).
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

runs=${SAOTABLES_BENCH_RUNS:-7}
cores=$(nproc 2>/dev/null || echo 1)

# The median of the numbers given.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# seconds <command...>: wall time of one run, from the shell's own clock (no process spawned
# to read it), standard input from answers, output to the console files of $work.
seconds() {
  local start=$EPOCHREALTIME end
  "$@" < answers > console.txt 2> errors.txt || status=$?
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}

# time_row <label> <cpu list or "">: wc -l and the program, alternately, $runs times each,
# pinned to the cpus when a list is given; prints medians, the ratio and MB/s.
time_row() {
  local label=$1 cpus=$2 i wc_times=() program_times=() pin=()
  [ -n "$cpus" ] && pin=(taskset -c "$cpus")
  for i in $(seq "$runs"); do
    wc_times+=("$(seconds "${pin[@]}" wc -l "$name")")
    program_times+=("$(seconds "${pin[@]}" "$program")")
  done
  awk -v label="$label" -v w="$(median "${wc_times[@]}")" -v p="$(median "${program_times[@]}")" \
    -v b="$bytes" 'BEGIN { printf "%-16s %9.4f s %9.4f s %7.1fx %8.0f\n", label, w, p, p / w, b / 1e6 / p }'
}

# measure <label> <file name in $work>
measure() {
  local label=$1 name=$2
  local file=$work/$name
  local bytes lines status
  bytes=$(stat -c %s "$file")
  lines=$(wc -l < "$file")
  echo
  echo "== $label"
  awk -v b="$bytes" -v l="$lines" \
    'BEGIN { printf "input: %d bytes (%.1f MB), %d lines\n", b, b / 1e6, l }'

  # The answers, as an operator would type them; names relative to $work, where the run is.
  printf '%s\n' "$name" "$name.tables" "Benchmark station" "Benchmark system" 1 1 > "$work/answers"
  cd "$work"
  cat "$name" > /dev/null  # into the page cache
  status=0
  echo "medians of $runs alternating runs:"
  printf '%-16s %11s %11s %8s %8s\n' "cpus" "wc -l" "program" "ratio" "MB/s"
  time_row "all ($cores)" ""
  [ "$cores" -ge 2 ] && time_row "two (0,1)" "0,1"
  time_row "one (0)" "0"
  if [ -n "$time_tool" ]; then
    "$time_tool" -v -o "$work/time.txt" "$program" < answers > console.txt 2> errors.txt || status=$?
    awk -F': ' '/Maximum resident set size/ { printf "peak memory (RSS): %.1f MB\n", $2 / 1024 }' \
      "$work/time.txt"
  fi
  cd - > /dev/null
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

# ---- many files and compressed input ----

# wall <command...>: wall time of one run, output discarded; a failed run stops the bench.
wall() {
  local start=$EPOCHREALTIME
  "$@" > /dev/null 2>&1 || { echo "run-bench: failed: $*" >&2; exit 1; }
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f", b - a }'
}

# compare_row <label> <cpu list or ""> <reference> <one> <other>: the three functions run
# alternately, $runs times each (pinned to the cpus when a list is given); prints their
# medians and the ratios other/one and other/reference.
compare_row() {
  local label=$1 cpus=$2 reference=$3 one=$4 other=$5 i r=() o=() t=()
  pin=()
  [ -n "$cpus" ] && pin=(taskset -c "$cpus")
  for i in $(seq "$runs"); do
    r+=("$(wall "$reference")")
    o+=("$(wall "$one")")
    t+=("$(wall "$other")")
  done
  awk -v label="$label" -v r="$(median "${r[@]}")" -v o="$(median "${o[@]}")" \
    -v t="$(median "${t[@]}")" \
    'BEGIN { printf "%-16s %9.4f s %9.4f s %9.4f s %7.2fx %7.2fx\n", label, r, o, t, t / o, t / r }'
}

# compare <reference label> <one label> <other label> <reference> <one> <other>
compare() {
  echo "medians of $runs alternating runs; ratios: $3 / $2, $3 / $1"
  printf '%-16s %11s %11s %11s %8s %8s\n' "cpus" "$1" "$2" "$3" "ratio" "ratio"
  compare_row "all ($cores)" "" "$4" "$5" "$6"
  [ "$cores" -ge 2 ] && compare_row "two (0,1)" "0,1" "$4" "$5" "$6"
  compare_row "one (0)" "0" "$4" "$5" "$6"
  pin=()
}

# peak_memory <label> <command...>: the peak resident memory of one run.
peak_memory() {
  local label=$1
  shift
  [ -n "$time_tool" ] || return 0
  "$time_tool" -f '%M' -o "$work/rss.txt" "$@" > /dev/null 2>&1 || true
  awk -v label="$label" 'END { printf "peak memory (RSS), %s: %.1f MB\n", label, $1 / 1024 }' \
    "$work/rss.txt"
}

pin=()
tables=(-q --station "Benchmark station" --system "Benchmark system" -o "$work/other.tables")

echo
echo "== many files: a 31-day month at 5-minute cadence, one file per sounding"
"$generator" --preset bench --cadence 5 --folder "$work/folder" > /dev/null
cat "$work/folder"/* > "$work/folder.sao"
# At rest, as an archive holds them: the new files' write-back would otherwise hold up reads.
sync -f "$work/folder.sao" 2>/dev/null || sync
awk -v n="$(find "$work/folder" -type f | wc -l)" -v b="$(stat -c %s "$work/folder.sao")" \
  'BEGIN { printf "input: %d files, %d bytes (%.1f MB) in all\n", n, b, b / 1e6 }'
cat_folder() { "${pin[@]}" sh -c 'cat "$1"/* > /dev/null' sh "$work/folder"; }
one_file() { "${pin[@]}" "$program" "${tables[@]}" "$work/folder.sao"; }
folder() { "${pin[@]}" "$program" "${tables[@]}" "$work/folder"; }
compare "cat" "one file" "folder" cat_folder one_file folder
peak_memory "one file" "$program" "${tables[@]}" "$work/folder.sao"
peak_memory "folder" "$program" "${tables[@]}" "$work/folder"
echo "(goal: folder/one file at most 1.5)"
rm -rf "$work/folder" "$work/folder.sao"


echo
echo "== export: the bench month with --export (two CSV files, month.json, 14 plots, index.html)"
# In a memory file system the flushes to the disk cost nothing: what is left is the export's
# own work. On the disk each of the 18 files is flushed before it replaces its old self.
memory=$(mktemp -d /dev/shm/saotables-bench.XXXXXX 2>/dev/null || echo "$work")
trap 'rm -rf "$work" "$memory"' EXIT
tables_only() { "${pin[@]}" "$program" "${tables[@]}" "$work/bench.sao"; }
export_memory() { "${pin[@]}" "$program" "${tables[@]}" --export "$memory/export" "$work/bench.sao"; }
export_disk() { "${pin[@]}" "$program" "${tables[@]}" --export "$work/export" "$work/bench.sao"; }
export_row() {
  local label=$1 cpus=$2 i t=() m=() d=()
  pin=()
  [ -n "$cpus" ] && pin=(taskset -c "$cpus")
  for i in $(seq "$runs"); do
    t+=("$(wall tables_only)")
    m+=("$(wall export_memory)")
    d+=("$(wall export_disk)")
  done
  awk -v label="$label" -v t="$(median "${t[@]}")" -v m="$(median "${m[@]}")" \
    -v d="$(median "${d[@]}")" \
    'BEGIN { printf "%-16s %9.4f s %9.4f s %9.4f s %+7.1f%% %+7.1f%%\n", label, t, m, d,
             (m / t - 1) * 100, (d / t - 1) * 100 }'
}
echo "medians of $runs alternating runs; what the export adds in memory and on the disk"
printf '%-16s %11s %11s %11s %8s %8s\n' "cpus" "tables" "+ export" "+ export" "memory" "disk"
printf '%-16s %11s %11s %11s\n' "" "" "(memory)" "(disk)"
export_row "all ($cores)" ""
[ "$cores" -ge 2 ] && export_row "two (0,1)" "0,1"
pin=()
peak_memory "tables and export" "$program" "${tables[@]}" --export "$work/export" "$work/bench.sao"
echo "exports: $(du -sk "$work/export" | cut -f1) kB in $(find "$work/export" -type f | wc -l) files" \
  "(goal: the export adds under 10 %)"
[ "$memory" != "$work" ] && rm -rf "$memory"
rm -rf "$work/export"

echo
echo "== --keep-going and --drop-repeats on the bench month"
keep_going() { "${pin[@]}" "$program" "${tables[@]}" -k "$work/bench.sao"; }
drop_repeats() { "${pin[@]}" "$program" "${tables[@]}" --drop-repeats "$work/bench.sao"; }
flags_row() {
  local label=$1 cpus=$2 i t=() k=() r=()
  pin=()
  [ -n "$cpus" ] && pin=(taskset -c "$cpus")
  for i in $(seq "$runs"); do
    t+=("$(wall tables_only)")
    k+=("$(wall keep_going)")
    r+=("$(wall drop_repeats)")
  done
  awk -v label="$label" -v t="$(median "${t[@]}")" -v k="$(median "${k[@]}")" \
    -v r="$(median "${r[@]}")" \
    'BEGIN { printf "%-16s %9.4f s %9.4f s %9.4f s %+7.1f%% %+7.1f%%\n", label, t, k, r,
             (k / t - 1) * 100, (r / t - 1) * 100 }'
}
printf '%-16s %11s %11s %11s %8s %8s\n' "cpus" "tables" "-k" "--drop-rep." "-k" "--drop-rep."
flags_row "all ($cores)" ""
flags_row "one (0)" "0"
pin=()
echo "(goal: each at most 3 % more)"

echo
echo "== compressed input: the bench month gzip-compressed (gzip -6)"
gzip -6 -c "$work/bench.sao" > "$work/bench.sao.gz"
awk -v b="$(stat -c %s "$work/bench.sao.gz")" -v t="$bench_bytes" \
  'BEGIN { printf "input: %d bytes (%.1f MB), %.1f MB of text\n", b, b / 1e6, t / 1e6 }'
zcat_file() { "${pin[@]}" sh -c 'zcat "$1" > /dev/null' sh "$work/bench.sao.gz"; }
plain_file() { "${pin[@]}" "$program" "${tables[@]}" "$work/bench.sao"; }
gzip_file() { "${pin[@]}" "$program" "${tables[@]}" "$work/bench.sao.gz"; }
compare "zcat" "plain" "gzip" zcat_file plain_file gzip_file
peak_memory "plain file" "$program" "${tables[@]}" "$work/bench.sao"
peak_memory "gzip file" "$program" "${tables[@]}" "$work/bench.sao.gz"
rm -f "$work/bench.sao.gz" "$work/other.tables"

echo
echo "== SAO-XML: the bench month's soundings as SAO-XML (traces and profiles included)"
"$generator" --preset bench -o "$work/xml-month.sao" --xml "$work/bench.xml" > /dev/null
cmp -s "$work/xml-month.sao" "$work/bench.sao" ||
  { echo "run-bench: the generator's SAO text beside its XML is not the bench month" >&2; exit 1; }
rm -f "$work/xml-month.sao"
awk -v b="$(stat -c %s "$work/bench.xml")" 'BEGIN { printf "input: %d bytes (%.1f MB)\n", b, b / 1e6 }'
xmllint_file() { "${pin[@]}" xmllint --stream --noout "$work/bench.xml"; }
xml_file() { "${pin[@]}" "$program" "${tables[@]}" "$work/bench.xml"; }
if command -v xmllint >/dev/null 2>&1; then
  compare "xmllint" "SAO text" "SAO-XML" xmllint_file plain_file xml_file
  echo "(goal: SAO-XML / xmllint at most 0.5 on one cpu, at most 1.0 on all)"
else
  echo "(no xmllint: the SAO-XML row against it is skipped)"
fi
peak_memory "SAO-XML file" "$program" "${tables[@]}" "$work/bench.xml"
echo "(goal: under 8 MB)"
rm -f "$work/bench.xml" "$work/other.tables"

# ---- inputs of pathological shape ----

# Each about 100 MB: what a damaged or wrong file can be. The records they hold (two index
# lines that read as zeros: a record that announces no group) are counted and left out.
shape_bytes=100000000
# shape <file> <command...>: the first $shape_bytes bytes the command writes.
shape() { ( set +o pipefail; "${@:2}" | head -c "$shape_bytes" > "$work/$1" ); }
bytes_of() { tr '\0' "$1" < /dev/zero; }
shape lone-lfs.sao bytes_of '\n'
shape cr-lf-lines.sao yes $'\r'
shape blank-lines.sao yes "$(printf '%79s' '')"
shape lone-crs.sao bytes_of '\r'
shape no-line-end.sao bytes_of ' '
shape two-line-records.sao yes "$(printf '%0120d' 0)"$'\n'"$(printf '%0117d' 0)  3"
measure "pathological shape: lone LFs (empty lines)" lone-lfs.sao
measure "pathological shape: CR LF lines (empty lines)" cr-lf-lines.sao
measure "pathological shape: blank lines (79 blanks)" blank-lines.sao
measure "pathological shape: lone CRs (one line)" lone-crs.sao
measure "pathological shape: blanks without a line end" no-line-end.sao
measure "pathological shape: runs of two-line records (an index, no group)" two-line-records.sao
echo "(goal: every shape at least 100 MB/s on one cpu)"
rm -f "$work"/lone-lfs.sao "$work"/cr-lf-lines.sao "$work"/blank-lines.sao "$work"/lone-crs.sao \
  "$work"/no-line-end.sao "$work"/two-line-records.sao

bash "$root/bench/archive-bench.sh" "$build"

real_file=$root/../shared/realdata/tromso-2020-04-04_08-15min.sao
real_files=()
[ -f "$real_file" ] && real_files=("$real_file")
bash "$root/bench/python-bench.sh" "$build" "$work/bench.sao" "${real_files[@]}"
rm -f "$work/bench.sao"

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
