#!/usr/bin/env bash
# Formats every tracked C++ file with the house style (.clang-format) and clang-format 19.
cd "$(git -C "$(dirname "$0")" rev-parse --show-toplevel)" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-19 -i --style=file
