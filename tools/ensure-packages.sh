#!/usr/bin/env bash
# Makes sure the tools are present: with the argument `build` those that build the program,
# without one those of the tests too, with `fuzz` those of the fuzz targets as well. Installs
# what is missing with apt-get when run as root, otherwise names the packages to install and
# stops.
set -euo pipefail
missing=()
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v g++ >/dev/null 2>&1 || missing+=(g++)
command -v make >/dev/null 2>&1 || missing+=(make)
[ -f /usr/include/CLI/CLI.hpp ] || missing+=(libcli11-dev)   # the options' parser
[ -f /usr/include/zlib.h ] || missing+=(zlib1g-dev)              # gzip input
[ -f /usr/include/libxml2/libxml/parser.h ] || missing+=(libxml2-dev)  # SAO-XML input
[ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)  # month.json
if [ "${1:-}" != build ]; then
  # GoogleTest's library lies in the multiarch folder or in /usr/lib.
  gtest_library=$(ls /usr/lib/*/libgtest.a /usr/lib/libgtest.a 2>/dev/null | head -n 1 || true)
  if [ ! -f /usr/include/gtest/gtest.h ] || [ -z "$gtest_library" ]; then
    missing+=(libgtest-dev)
  fi
  command -v mandoc >/dev/null 2>&1 || missing+=(mandoc)          # the manual page's check
  command -v xmllint >/dev/null 2>&1 || missing+=(libxml2-utils)  # the plots' XML check
  command -v chromium >/dev/null 2>&1 || missing+=(chromium)      # the export page's test
  command -v parallel >/dev/null 2>&1 || missing+=(parallel)      # GNU parallel over months
  # The Python package (python/), built by pip into a virtual environment of Debian's Python,
  # and its tests (pytest; a dask.distributed cluster on this machine; xarray and netCDF).
  [ -f /usr/lib/cmake/pybind11/pybind11Config.cmake ] || missing+=(pybind11-dev)
  ls /usr/include/python3*/Python.h >/dev/null 2>&1 || missing+=(python3-dev)
  for module in ensurepip:python3-venv setuptools:python3-setuptools wheel:python3-wheel \
                numpy:python3-numpy pandas:python3-pandas pytest:python3-pytest \
                dask:python3-dask distributed:python3-distributed xarray:python3-xarray \
                netCDF4:python3-netcdf4; do
    /usr/bin/python3 -c "import ${module%%:*}" >/dev/null 2>&1 || missing+=("${module#*:}")
  done
fi
if [ "${1:-}" = fuzz ]; then  # make fuzz: clang and its libFuzzer and sanitizer runtimes
  command -v clang++-14 >/dev/null 2>&1 || missing+=(clang-14)
  ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
    missing+=(libclang-rt-14-dev)
  [ -x /usr/bin/time ] || missing+=(time)  # peak memory of the replayed runs
fi
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "Installing ${missing[*]} ..."
  apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Missing packages: ${missing[*]}"
  echo "Install them with:  sudo apt-get install ${missing[*]}"
  exit 1
fi
