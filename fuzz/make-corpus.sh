#!/usr/bin/env bash
# Builds the seed corpus of every fuzz target in SEEDS (default build-fuzz/seeds): from the
# example month, the end-to-end fixtures and, when present, the real SAO files of
# ../shared/realdata/, read where they lie (nothing is copied into the source tree).
#   bash fuzz/make-corpus.sh [SEEDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-build-fuzz/seeds}
rm -rf "$seeds"
for target in field_input record_reader whole_run field_check command_line gzip_input \
              export_texts field_runs chunked_reading; do
  mkdir -p "$seeds/$target"
done

sources=(examples/*.sao tests/e2e/fixtures/*/input.sao)
if [ -d ../shared/realdata ]; then
  sources+=(../shared/realdata/*.sao)
else
  echo "make-corpus: ../shared/realdata is not here; seeds from the project's own files only"
fi

n=0
m=0
for source in "${sources[@]}"; do
  [ -s "$source" ] || continue
  n=$((n + 1))
  head -c 65536 "$source" > "$seeds/whole_run/$n.sao"
  { printf 'Station\nSystem\n2\n3\n\0'; head -c 16384 "$source"; } > "$seeds/whole_run/$n-answers"
  { printf '\0'; head -c 65536 "$source"; } > "$seeds/record_reader/$n-memory"
  { printf '\1'; head -c 65536 "$source"; } > "$seeds/record_reader/$n-file"
  head -c 8192 "$source" | gzip -c > "$seeds/gzip_input/$n.gz"
  { printf 'Station <&> "A"\0Sys\\tem\0'; head -c 65000 "$source"; } > "$seeds/export_texts/$n"
  { printf 'P'; head -c 4096 "$source"; } > "$seeds/gzip_input/$n-plain"
  # Chunks of 1 KiB and 4 KiB, reaching 1 KiB and 4 KiB beyond, with one to three workers.
  { printf '\074\020'; head -c 32768 "$source"; } > "$seeds/chunked_reading/$n-small"
  { printf '\374\277'; head -c 65536 "$source"; } > "$seeds/chunked_reading/$n-large"
  # The index (40I3), the constants (16F7.3), time stamps (120Z1) and text (A120) layouts.
  for settings in '\0\047\002\0' '\001\017\006\003' '\002\013\007\004' '\003\007\0\0' \
                  '\004\007\0\0' '\005\0\0\0'; do
    { printf "$settings"; head -c 3000 "$source"; } > "$seeds/field_input/$n-$((++m))"
  done
  # Whole lines of the index (40I3), the constants (16F7.3) and the characteristics (15F8.3).
  for settings in '\200\047\002\0' '\201\017\006\003' '\201\016\007\003'; do
    { printf "$settings"; head -c 600 "$source"; } > "$seeds/field_runs/$n-$((++m))"
  done
  # Single fields: columns 1-8 and 9-16 of the first lines, as integer and as real.
  k=0
  head -n 30 "$source" | { cut -c1-8; head -n 30 "$source" | cut -c9-16; } | while IFS= read -r field; do
    k=$((k + 1))
    printf '\0\003%s' "$field" > "$seeds/field_check/$n-i$k"
    printf '\001\003%s' "$field" > "$seeds/field_check/$n-r$k"
  done
done

printf -- '-o\0tables.txt\0--station\0Station\0--system\0DPS-4\0--scaling\0manual\0--editing\0mixed\0in.sao' \
  > "$seeds/command_line/full"
printf -- '--help' > "$seeds/command_line/help"
printf -- '--version' > "$seeds/command_line/version"
printf -- '-q\0--scaling\0002\0--\0-o\0-' > "$seeds/command_line/after-dashes"
printf -- '--output=x\0--bogus\0folder' > "$seeds/command_line/unknown"
echo "make-corpus: seeds from $n files in $seeds"
