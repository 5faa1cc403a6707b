#!/bin/bash
# The test command: installs what is missing, builds every preset and runs every
# suite (native, ASan/UBSan, TSan, the Windows build under Wine with ANSI code
# pages 1252 and 1251, and the fuzz targets). Exits non-zero on any failure.
# Where the kernel runs no 32-bit programs, the Windows suite runs the x86_64
# build under wine64 and an i686 stage then runs the product build through
# qemu-user 10 (scripts/i686-stage.sh), installed there from bookworm-backports
# (that package alone).
#   TOVRIK_FORCE_WIN64=1  test the x86_64 Windows build under wine64 even where
#                         32-bit programs run
#   TOVRIK_SKIP_I686=1    leave out the emulated i686 stage
#   TOVRIK_FUZZ_SECONDS   time per fuzz target (default 60)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
. scripts/lib/wine.sh
. scripts/lib/deps.sh

ensure_deps
jobs="$(nproc)"

build() {
  echo "== configure and build: $1"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

winpreset="$(choose_windows_preset)"
if [ "$winpreset" = mingw ]; then
  echo "== this machine runs 32-bit programs: testing the i686 build under wine"
else
  echo "== testing the x86_64 build under wine64 (no 32-bit programs here, or TOVRIK_FORCE_WIN64=1)"
fi

for p in linux linux-asan linux-tsan mingw mingw64 linux-fuzz; do build "$p"; done
# Both installer packages, whichever Windows build the tests below run.
for p in mingw mingw64; do
  echo "== installer package: $p"
  cmake --build --preset "$p" -j "$jobs" --target msi
done

status=0
run_ctest() {  # preset [extra ctest args...]
  local p="$1"
  shift
  echo "== ctest: $p $*"
  ctest --preset "$p" -j "$jobs" "$@" || status=1
}

# The format and the naming rule (README.md, "Naming"), on the sources the builds
# above compiled.
echo "== format: clang-format --dry-run --Werror"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror || status=1
echo "== names: scripts/check-names.sh"
scripts/check-names.sh -j "$jobs" || status=1

run_ctest linux
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest linux-asan
TSAN_OPTIONS=halt_on_error=1 run_ctest linux-tsan

# One prefix and one persistent wineserver for the whole Windows run.
prefix="$root/build/$winpreset/wineprefix"
winarch=i686
[ "$winpreset" = mingw64 ] && winarch=x86_64
cleanup() { wine_prefix_down "$prefix"; }
trap cleanup EXIT
echo "== wine prefix: $prefix"
wine_prefix_up "$winarch" "$prefix"
export TOVRIK_WINE_READY=1
LC_ALL=C.UTF-8 run_ctest "$winpreset"
echo "== Windows tests again under ANSI code page 1251"
LC_ALL=ru_RU.UTF-8 run_ctest "$winpreset" -L codepage
cleanup
trap - EXIT

if [ "$winpreset" = mingw64 ] && ! ia32_native; then
  if [ "${TOVRIK_SKIP_I686:-0}" = 1 ]; then
    echo "== i686 stage left out (TOVRIK_SKIP_I686=1)"
  else
    bash scripts/i686-stage.sh || status=1
  fi
fi

# Fuzz targets: each for a fixed time; a crash, leak or hang fails the run.
secs="${TOVRIK_FUZZ_SECONDS:-60}"
for f in build/linux-fuzz/tests/fuzz/*_fuzzer; do
  [ -x "$f" ] || continue
  corpus="$root/tests/fuzz/corpus/$(basename "$f" _fuzzer)"
  work="$(mktemp -d)"
  echo "== fuzz: $(basename "$f") for ${secs}s"
  if ! "$f" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 "$work" "$corpus" >"$work.log" 2>&1; then
    tail -40 "$work.log"
    status=1
  else
    grep -E "^Done|stat::number_of_executed_units" "$work.log" | tail -2 || true
  fi
  rm -rf "$work" "$work.log"
done
# The settings fuzzer saves into /dev/shm (no flush to disk per run); libFuzzer
# exits without running its cleanup.
rm -rf /dev/shm/settings_fuzzer.* 2>/dev/null || true

if [ "$status" -ne 0 ]; then
  echo "== FAILED"
else
  echo "== all suites passed"
fi
exit "$status"
