# Sourced by the build scripts: sets `launcher` to the CMake arguments that put ccache in front
# of the compilers when it is installed. Expects `root` to be the checkout's folder.
launcher=()
if command -v ccache >/dev/null 2>&1; then
    # Relative paths let checkouts in other folders share one cache.
    export CCACHE_BASEDIR="$root"
    # Debug builds carry the build folder in their debug info, which ccache would otherwise hash:
    # leave it out so that checkouts share the cache in every build type.
    export CCACHE_NOHASHDIR=1
    # The builds run with HOME pointed at a throw-away folder: keep the cache in the real one.
    export CCACHE_DIR="${CCACHE_DIR:-$(ccache --get-config cache_dir)}"
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
