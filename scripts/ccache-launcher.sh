# Sourced by the build scripts: sets `launcher` to the CMake arguments that put ccache in front
# of the compilers when it is installed. Expects `root` to be the checkout's folder.
launcher=()
if command -v ccache >/dev/null 2>&1; then
    # Relative paths let checkouts in other folders share one cache.
    export CCACHE_BASEDIR="$root"
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
