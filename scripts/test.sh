#!/bin/sh
# Installs what is missing, builds the plug-in, the tests, the host test and the benchmarks
# once (optimised, with the framework's assertions on) and runs every test.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O2 -DCMAKE_C_FLAGS_DEBUG=-O2
cmake --build build/test -j8
# GUI tests that need a display get a virtual one.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build/test -j8 --output-on-failure
fi
exec ctest --test-dir build/test -j8 --output-on-failure
