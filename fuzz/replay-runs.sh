#!/usr/bin/env bash
# Runs the built program (not instrumented) on every input of the whole-run corpus, as the
# whole_run target splits it (answers, a NUL byte, the SAO bytes; no NUL: all input), and checks
# what every run must be: exit status 0 or 1, peak memory under 8 MB, done within 10 seconds. An
# input read as SAO-XML (a "<" first, after blanks and a UTF-8 mark, or a UTF-16 start) loads the
# XML parser's library and the ICU library it needs, about 2 MiB more: such runs are held to 10 MB.
#   bash fuzz/replay-runs.sh PROGRAM [CORPUS]     (CORPUS: fuzz/corpus/whole_run)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "$1")
corpus=${2:-fuzz/corpus/whole_run}
[ -x /usr/bin/time ] || { echo "replay-runs: GNU time is missing (package time)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
reads_as_xml() {
  python3 -c 'import re, sys
start = open(sys.argv[1], "rb").read(4096)
sys.exit(0 if re.match(rb"(\xff\xfe|\xfe\xff|\x00\x00\xfe\xff|\x00<|(\xef\xbb\xbf)?[ \t\r\n]*<)", start) else 1)' "$1"
}
runs=0
failures=0
peak=0
for input in "$corpus"/*; do
  [ -f "$input" ] || continue
  runs=$((runs + 1))
  nul=$(LC_ALL=C grep -obaP '\x00' "$input" | head -n 1 | cut -d: -f1 || true)
  if [ -z "$nul" ]; then
    cp "$input" "$work/input.sao"
    answers=$'Station\nSystem\n1\n1\n'
  else
    tail -c +$((nul + 2)) "$input" > "$work/input.sao"
    answers=$(head -c "$nul" "$input" | tr -d '\0')
  fi
  status=0
  rm -f "$work/usage"
  printf 'input.sao\ntables.txt\n%s\n' "$answers" |
    (cd "$work" && timeout 10 /usr/bin/time -f '%M' -o "$work/usage" "$program" \
      >/dev/null 2>&1) || status=$?
  kib=$(tail -n 1 "$work/usage" 2>/dev/null || true)
  limit=8192
  reads_as_xml "$work/input.sao" && limit=10240
  # A run that leaves no figure of its memory fails too: it was not measured.
  if ! [[ "$kib" =~ ^[0-9]+$ ]]; then
    failures=$((failures + 1))
    echo "replay-runs: $input: exit status $status, no peak memory measured (\"$kib\")"
    continue
  fi
  [ "$kib" -gt "$peak" ] && peak=$kib
  if [ "$status" -gt 1 ] || [ "$kib" -ge "$limit" ]; then
    failures=$((failures + 1))
    echo "replay-runs: $input: exit status $status, peak memory $kib KiB"
  fi
done
echo "replay-runs: $runs runs of the program, largest peak memory $peak KiB, $failures failing"
[ "$failures" -eq 0 ]
