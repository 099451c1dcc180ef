#!/usr/bin/env bash
# Installs what is needed, builds in Release, installs the VST3 and LV2 bundles into the user's
# plug-in folders and starts the Standalone app.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/dependencies.sh"
"$root/scripts/build.sh" Release -DVEXLA_BUILD_TESTS=OFF -DVEXLA_BUILD_BENCHMARKS=OFF

artefacts="$root/build/release/Vexla_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Vexla.vst3" "$HOME/.lv2/Vexla.lv2"
cp -R "$artefacts/VST3/Vexla.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Vexla.lv2" "$HOME/.lv2/"
echo "Installed $HOME/.vst3/Vexla.vst3 and $HOME/.lv2/Vexla.lv2"

exec "$artefacts/Standalone/Vexla"
