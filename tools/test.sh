#!/usr/bin/env bash
# Builds everything and runs every test: the full build (all plug-in formats, tests,
# benchmarks) under a virtual display, then the street model again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the engine's threading test and
# the saved state's tests under ThreadSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# A compiler cache, keyed on paths below this folder: the install test builds the render
# tool alone in a build folder of its own, and takes JUCE's objects from the build below
# instead of compiling them a second time.
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$PWD" CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi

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

# The engine under ThreadSanitizer and UndefinedBehaviorSanitizer together, in one
# instrumented build (at -O1, to keep JUCE's build short). These targets link the engine
# alone, so this build also shows that the engine builds without qz and the face: neither
# is compiled here. The test that runs audio
# blocks, state saves and restores and parameter changes at once, then the saved state's
# tests, where hostile blocks and numbers of any length go through the guard, our number
# reader and JUCE's XML reader. Any report fails the run.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" -DTAMSEL_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DCMAKE_C_FLAGS="-fsanitize=thread,undefined -fno-sanitize-recover=undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread,undefined"
cmake --build build-tsan --target tamsel_engine_concurrency_tests tamsel_engine_tests --parallel "$jobs"
export TSAN_OPTIONS="halt_on_error=1"
build-tsan/tests/engine/tamsel_engine_concurrency_tests
build-tsan/tests/engine/tamsel_engine_tests --gtest_filter='State*:XmlGuard*:LeadingNumber*'
