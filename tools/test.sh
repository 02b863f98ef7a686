#!/usr/bin/env bash
# Builds everything and runs every test: the full build (all plug-in formats, tests,
# benchmarks) under a virtual display, then the street model again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$jobs"

# A screen of known size, so the tests that ask the desktop get known answers.
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build --output-on-failure --no-tests=error --parallel "$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTAMSEL_MODEL_ONLY=ON -DTAMSEL_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build-sanitize --parallel "$jobs"
ctest --test-dir build-sanitize --output-on-failure --no-tests=error --parallel "$jobs"
