#!/usr/bin/env bash
# The Python package's tests: builds and installs the package from the source folder into a
# fresh virtual environment of Debian's Python (with its numpy, pandas, pytest and dask), as a
# user would, without any package index, then runs pytest on tests/python/ with it.
# Usage: tests/python/run-tests.sh <source folder> <work folder> <program> <generator> <sanitize>
# Exit status 77 (skipped) under the sanitizer build, whose instrumented libraries a Python
# process cannot load without the sanitizer runtime preloaded into the interpreter.
set -euo pipefail
if [ $# -ne 5 ]; then
  echo "usage: tests/python/run-tests.sh <source> <work> <program> <generator> <sanitize>" >&2
  exit 2
fi
source=$1 work=$2 program=$3 generator=$4 sanitize=$5
if [ "$sanitize" = ON ]; then
  echo "skipped: the package's module is not built with the sanitizers (a Python process"
  echo "cannot load instrumented code without their runtime preloaded); make test and"
  echo "make release run these tests"
  exit 77
fi
python=/usr/bin/python3
rm -rf "$work"
mkdir -p "$work"
"$python" -m venv --system-site-packages "$work/venv"
# The module's CMake build goes into the work folder, not into the source folder.
(cd "$source" && SAOTABLES_PYTHON_BUILD="$work/build" PIP_DISABLE_PIP_VERSION_CHECK=1 \
  "$work/venv/bin/pip" install -q --no-build-isolation --no-index --no-cache-dir . 2>&1)
cd "$work"
PYTHONDONTWRITEBYTECODE=1 SAOTABLES_SOURCE_DIR=$source SAOTABLES_BINARY=$program SAOTABLES_GENERATOR=$generator \
SAOTABLES_PYTHON_CMAKE_BUILD="$work/build" \
  "$work/venv/bin/python" -m pytest -q -p no:cacheprovider \
  "$source/tests/python"
