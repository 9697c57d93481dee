#!/bin/sh
# Builds the editor drawing-cost benchmark in Release and runs it, on a virtual display when
# there is none. Arguments go to the benchmark (--case <name>, --seconds <s>); with --profile
# [case] (default: bursts) it records one case under perf instead and prints the top symbols
# and the paint routines with what they call.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZEPH_BUILD_TESTS=OFF -DZEPH_BUILD_BENCH=ON
cmake --build build/release --target zephTesk_editorbench -j8
bench=build/release/bench/Editor/zephTesk_editorbench

if [ "${1:-}" != "--profile" ]; then
    exec "$bench" "$@"
fi

name=${2:-bursts}
data=build/release/editorbench-$name.perf
# Release code keeps no frame pointers: the call graph comes from DWARF unwinding.
record="perf record -F 1000 --call-graph dwarf,16384 -o $data --"
if [ -n "${DISPLAY:-}" ]; then
    $record "$bench" --run "$name"
else
    xvfb-run -a -s "-screen 0 1920x1080x24" $record "$bench" --run "$name"
fi

report() { perf report -i "$data" --sort symbol --stdio -g none "$@" 2>/dev/null | grep -E '^ +[0-9.]+%' | sed -E 's/ +- +- *$//'; }
echo "Top 25 symbols (self time):"
report --no-children | head -n 25
echo "The editor's own painting (with what it calls):"
report --children | grep -E '::(paint|paintButton|draw[A-Za-z]*) *$' | grep -v '\] juce::' | head -n 25
