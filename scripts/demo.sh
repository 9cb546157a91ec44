#!/usr/bin/env bash
# Installs what the build needs, builds the korvo command and renders the bundled example through
# each of the four amp models into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target korvo
mkdir -p out
for model in M-JTAMP F-VIBE F-BLACK CUSTOM; do
  ./build/korvo render examples/guitar.wav "out/guitar-${model}.wav" --set "MODEL=${model}"
  echo "out/guitar-${model}.wav"
done
./build/korvo editor out/editor.png
echo "out/editor.png"
