#!/bin/bash
# CMake's cross-compiling emulator for the Windows builds:
#   wine-run.sh ARCH PREFIX program.exe [args...]
# Runs the program under the Wine loader of its bitness in the build's prefix.
# A server is started for the prefix when none runs; it lingers 60 s after its
# last client, so a test run by hand leaves nothing behind for long. A loader
# that fails in glibc's exit-time race runs the program once more (wine_run).
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/lib/wine.sh"
arch="$1" prefix="$2"
shift 2
if [ -z "${TOVRIK_WINE_READY:-}" ]; then
  TOVRIK_WINESERVER_LINGER="${TOVRIK_WINESERVER_LINGER:-60}" wine_prefix_up "$arch" "$prefix"
fi
wine_env
export WINEPREFIX="$prefix"
wine_run "$(wine_loader "$arch")" "$@"
