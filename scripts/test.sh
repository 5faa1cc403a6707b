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
. scripts/lib/stages.sh

stage_begin install
ensure_deps
stage_end
jobs="$(nproc)"

build() {  # preset [target...]: the whole preset, or only the targets named
  local p="$1"
  shift
  echo "== configure and build: $p${1:+ (targets: $*)}"
  stage_begin "build $p${1:+ ($*)}"
  cmake --preset "$p" >/dev/null
  if [ $# -eq 0 ]; then
    cmake --build --preset "$p" -j "$jobs"
  else
    cmake --build --preset "$p" -j "$jobs" --target "$@"
  fi
  stage_end
}

winpreset="$(choose_windows_preset)"
if [ "$winpreset" = mingw ]; then
  echo "== this machine runs 32-bit programs: testing the i686 build under wine"
else
  echo "== testing the x86_64 build under wine64 (no 32-bit programs here, or TOVRIK_FORCE_WIN64=1)"
fi
# The emulated i686 stage runs where the kernel runs no 32-bit programs.
i686_stage=0
if [ "$winpreset" = mingw64 ] && ! ia32_native && [ "${TOVRIK_SKIP_I686:-0}" != 1 ]; then
  i686_stage=1
fi

# The Windows build whose suite runs here is built whole; the other one only
# for its installer package, unless the emulated i686 stage runs the i686
# build's test executables.
otherpreset=mingw64
[ "$winpreset" = mingw64 ] && otherpreset=mingw
for p in linux linux-asan linux-tsan "$winpreset"; do build "$p"; done
if [ "$otherpreset" = mingw ] && [ "$i686_stage" = 1 ]; then
  build mingw
else
  build "$otherpreset" msi
fi
build linux-fuzz
# Both installer packages, whichever Windows build the tests below run.
for p in mingw mingw64; do
  echo "== installer package: $p"
  stage_begin "installer package $p"
  cmake --build --preset "$p" -j "$jobs" --target msi
done

status=0
run_ctest() {  # preset [extra ctest args...]
  local p="$1"
  shift
  echo "== ctest: $p $*"
  stage_begin "ctest $p $*"
  ctest --preset "$p" -j "$jobs" "$@" || status=1
}

# The format and the naming rule (README.md, "Naming"), on the sources the builds
# above compiled.
echo "== format: clang-format --dry-run --Werror"
stage_begin "format check"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror || status=1
stage_end

run_ctest linux
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest linux-asan
TSAN_OPTIONS=halt_on_error=1 run_ctest linux-tsan

# The naming rule (README.md, "Naming") is checked beside the Windows suite, on
# the CPU its Wine processes leave idle: at the lowest priority, so that it
# takes no time from their waits.
names_out="$(mktemp)"
names_start=$SECONDS
echo "== names: scripts/check-names.sh, beside the Windows suite (nice 19)"
setsid nice -n 19 scripts/check-names.sh -j "$jobs" >"$names_out" 2>&1 &
names_pid=$!

# One prefix and one persistent wineserver for the whole Windows run.
prefix="$root/build/$winpreset/wineprefix"
winarch=i686
[ "$winpreset" = mingw64 ] && winarch=x86_64
cleanup() { wine_prefix_down "$prefix"; }
# An early exit also ends the naming check's process group.
trap 'cleanup; [ -n "${names_pid:-}" ] && kill -- "-$names_pid" 2>/dev/null' EXIT
echo "== wine prefix: $prefix"
wine_prefix_up "$winarch" "$prefix"
export TOVRIK_WINE_READY=1
LC_ALL=C.UTF-8 run_ctest "$winpreset"
echo "== Windows tests again under ANSI code page 1251"
LC_ALL=ru_RU.UTF-8 run_ctest "$winpreset" -L codepage
cleanup
trap - EXIT

stage_begin "naming check, rest after the Windows suite"
wait "$names_pid" || status=1
names_pid=""
stage_end
stage_add "naming check, in all (beside the Windows suite)" "$((SECONDS - names_start))"
echo "== names:"
cat "$names_out"
rm -f "$names_out"

if [ "$i686_stage" = 1 ]; then
  stage_begin "emulated i686 stage"
  bash scripts/i686-stage.sh || status=1
elif [ "$winpreset" = mingw64 ] && ! ia32_native; then
  echo "== i686 stage left out (TOVRIK_SKIP_I686=1)"
fi

# Fuzz targets: each for a fixed time; a crash, leak or hang fails the run.
secs="${TOVRIK_FUZZ_SECONDS:-60}"
for f in build/linux-fuzz/tests/fuzz/*_fuzzer; do
  [ -x "$f" ] || continue
  corpus="$root/tests/fuzz/corpus/$(basename "$f" _fuzzer)"
  work="$(mktemp -d)"
  echo "== fuzz: $(basename "$f") for ${secs}s"
  stage_begin "fuzz $(basename "$f")"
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

stage_report
if [ "$status" -ne 0 ]; then
  echo "== FAILED"
else
  echo "== all suites passed"
fi
exit "$status"
