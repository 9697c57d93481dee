#!/bin/sh
# Installs what is missing, builds the VST3 plug-in in Release and installs it to ~/.vst3.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZEPH_BUILD_TESTS=OFF -DZEPH_BUILD_BENCH=OFF
cmake --build build/release --target zephTesk_VST3 -j8
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/zephTesk.vst3"
cp -R build/release/zephTesk_artefacts/Release/VST3/zephTesk.vst3 "$HOME/.vst3/"
echo "Installed $HOME/.vst3/zephTesk.vst3"
