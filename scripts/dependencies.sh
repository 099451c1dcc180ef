#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Usage: dependencies.sh [--fuzz]   (--fuzz adds clang and its libFuzzer and sanitizer runtimes,
# which only scripts/fuzz.sh needs)
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache python3
    juce-modules-source libx11-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth twm xsettingsd x11-utils libgl1-mesa-dri
    jackd2 jalv python3-jack-client ardour
)

if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
