#!/usr/bin/env bash
# Installs what building, testing and benchmarking Tamsel needs on Debian 12.
# Run as root (or through sudo).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends \
    build-essential cmake pkg-config git ccache \
    juce-modules-source \
    libgtest-dev googletest libgmock-dev libbenchmark-dev libexpat1-dev \
    fonts-dejavu-core xvfb xauth xdotool \
    lv2-dev lilv-utils \
    sox imagemagick librsvg2-bin python3 lld bindfs strace \
    clang-format-19
