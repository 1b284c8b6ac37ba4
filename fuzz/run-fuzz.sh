#!/usr/bin/env bash
# Runs every fuzz target of BUILD for SECONDS seconds (JOBS processes at once per target,
# sharing its corpus), then prints the executions and the new coverage of each. The corpus
# that grows lies in fuzz/corpus/<target> (not kept in git); findings go to
# BUILD/findings/<target>-*, and the run then fails: keep each under
# tests/fuzz/regressions/<target>/ once it is fixed.
#   bash fuzz/run-fuzz.sh BUILD SECONDS [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
jobs=${3:-1}
bash fuzz/make-corpus.sh "$build/seeds"
mkdir -p "$build/findings" "$build/logs"

declare -A max_len=([field_input]=4096 [record_reader]=65536 [whole_run]=65536
                    [field_check]=256 [command_line]=1024 [gzip_input]=8192 [export_texts]=65536
                    [field_runs]=1024 [chunked_reading]=65536 [xml_reader]=16384)
status=0
total=0
printf '%-14s %12s %10s %10s  %s\n' target executions "new units" "per second" result
for target in field_input record_reader whole_run field_check command_line gzip_input \
              export_texts field_runs chunked_reading xml_reader; do
  corpus=fuzz/corpus/$target
  mkdir -p "$corpus"
  pids=()
  for ((job = 1; job <= jobs; job++)); do
    "$build/fuzz_$target" "$corpus" "$build/seeds/$target" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -max_len="${max_len[$target]}" -print_final_stats=1 \
      -artifact_prefix="$build/findings/$target-" >"$build/logs/$target-$job.log" 2>&1 &
    pids+=($!)
  done
  result=clean
  for pid in "${pids[@]}"; do wait "$pid" || result=FINDING; done
  executions=$(cat "$build"/logs/"$target"-*.log | sed -n 's/^stat::number_of_executed_units: *//p' |
               awk '{s += $1} END {print s + 0}')
  added=$(cat "$build"/logs/"$target"-*.log | sed -n 's/^stat::new_units_added: *//p' |
          awk '{s += $1} END {print s + 0}')
  total=$((total + executions))
  printf '%-14s %12d %10d %10d  %s\n' "$target" "$executions" "$added" \
    $((executions / (seconds > 0 ? seconds : 1))) "$result"
  if [ "$result" != clean ]; then
    status=1
    grep -h -A3 -E "ERROR|SUMMARY|Test unit written" "$build"/logs/"$target"-*.log | head -40
  fi
done
printf '%-14s %12d\n' total "$total"
exit $status
