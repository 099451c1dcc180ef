#!/usr/bin/env bash
# Configures and builds one build type into build/<type>. Usage: build.sh <Release|Debug> [extra cmake args]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
type="${1:-Release}"
shift || true
build_dir="$root/build/$(echo "$type" | tr '[:upper:]' '[:lower:]')"

source "$root/scripts/ccache-launcher.sh"

# The LV2 step of the build runs the plug-in: keep it away from the real HOME.
build_home="$(mktemp -d /tmp/vexla-build-home-XXXXXX)"
trap 'rm -rf "$build_home"' EXIT

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "$@"
HOME="$build_home" cmake --build "$build_dir" --parallel "$(nproc)"
