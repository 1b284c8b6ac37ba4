#!/usr/bin/env bash
# Runs the program on the bundled example month with the scripted answers and shows page 1.
set -euo pipefail
binary=${1:-build/saotables}
cd "$(dirname "$0")"
mkdir -p ../out
"../${binary#../}" < answers.txt
