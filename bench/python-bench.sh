#!/usr/bin/env bash
# The Python package's benchmark (bench/python_bench.py), with the package built and installed
# by pip into a virtual environment of Debian's Python kept in the build folder (its CMake build
# too, so a second run rebuilds only what changed).
# Usage: bench/python-bench.sh <build-dir> <bench month> [Tromsø file]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: bench/python-bench.sh <build-dir> <bench month> [Tromsø file]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
work=$build/python-bench
python=/usr/bin/python3
[ -x "$work/venv/bin/python" ] || "$python" -m venv --system-site-packages "$work/venv"
echo
echo "Building the Python package into $work ..."
(cd "$root" && SAOTABLES_PYTHON_BUILD="$work/build" PIP_DISABLE_PIP_VERSION_CHECK=1 \
  "$work/venv/bin/pip" install -q --no-build-isolation --no-index --no-cache-dir . \
  > "$work/pip.log" 2>&1) ||
  { cat "$work/pip.log" >&2; exit 1; }
PYTHONDONTWRITEBYTECODE=1 "$work/venv/bin/python" "$root/bench/python_bench.py" \
  "$build/saotables" "${@:2}"
