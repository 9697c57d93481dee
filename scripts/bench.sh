#!/bin/sh
# Builds the benchmarks in Release and prints their figures.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZEPH_BUILD_TESTS=OFF -DZEPH_BUILD_BENCH=ON
cmake --build build/release --target zephTesk_bench -j8
exec build/release/bench/zephTesk_bench "$@"
