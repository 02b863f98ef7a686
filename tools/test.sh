#!/usr/bin/env bash
# Builds everything and runs every test: the full build (all plug-in formats, tests,
# benchmarks) under a virtual display, then the street model again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the engine's threading test
# under ThreadSanitizer and the saved state's tests under UndefinedBehaviorSanitizer.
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

# The engine's threads under ThreadSanitizer: only the test that runs audio blocks,
# state saves and restores and parameter changes at once is built (at -O1, to keep
# the instrumented JUCE build short); any report fails the run.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" -DTAMSEL_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_C_FLAGS="-fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build build-tsan --target tamsel_engine_concurrency_tests --parallel "$jobs"
TSAN_OPTIONS="halt_on_error=1" build-tsan/tests/engine/tamsel_engine_concurrency_tests

# The saved state under UndefinedBehaviorSanitizer: hostile blocks and numbers of any
# length go through the guard, our number reader and JUCE's XML reader; any report
# fails the run. Only the engine's tests are built (at -O1, to keep JUCE's build short).
cmake -S . -B build-ubsan -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" -DTAMSEL_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
    -DCMAKE_C_FLAGS="-fsanitize=undefined -fno-sanitize-recover=all" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=undefined"
cmake --build build-ubsan --target tamsel_engine_tests --parallel "$jobs"
build-ubsan/tests/engine/tamsel_engine_tests --gtest_filter='State*:XmlGuard*:LeadingNumber*'
