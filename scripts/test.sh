#!/bin/bash
# The test command: installs what is missing, builds every preset and runs every
# suite (native, ASan/UBSan, TSan, the Windows build under Wine with ANSI code
# pages 1252 and 1251, and the fuzz targets). Exits non-zero on any failure.
# Where the kernel runs no 32-bit programs, the Windows suite runs the x86_64
# build under wine64 and an i686 stage then runs the product build through
# qemu-user 10 (scripts/i686-stage.sh), installed there from bookworm-backports
# (that package alone). The Windows build comes first; its suite, which mostly
# waits on the service's timers and the service manager, then runs in the
# background while the other builds and suites take the CPU at a lower
# priority. Every stage's time is printed at the end under "== stage times".
#   TOVRIK_FORCE_WIN64=1       test the x86_64 Windows build under wine64 even
#                              where 32-bit programs run
#   TOVRIK_FORCE_I686_STAGE=1  run the emulated i686 stage even where 32-bit
#                              programs run (with TOVRIK_FORCE_WIN64=1: the whole
#                              path of a machine without them)
#   TOVRIK_SKIP_I686=1         leave out the emulated i686 stage
#   TOVRIK_CCACHE=ON|OFF       compile through ccache or not (default: only when
#                              its cache holds entries already; on a new machine
#                              every lookup misses and costs a third more)
#   TOVRIK_FUZZ_SECONDS        time per fuzz target (default 60)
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

ccache_opt="${TOVRIK_CCACHE:-}"
if [ -z "$ccache_opt" ]; then
  ccache_opt=OFF
  [ "$(ccache --print-stats 2>/dev/null | awk -F'\t' '$1 == "files_in_cache" { print $2 }')" -gt 0 ] 2>/dev/null &&
    ccache_opt=ON
fi
echo "== compiler cache: $ccache_opt"

build() {  # preset [target...]: the whole preset, or only the targets named
  local p="$1"
  shift
  echo "== configure and build: $p${1:+ (targets: $*)}"
  stage_begin "build $p${1:+ ($*)}"
  cmake --preset "$p" -DTOVRIK_CCACHE="$ccache_opt" >/dev/null
  if [ $# -eq 0 ]; then
    nice -n "${niceness:-0}" cmake --build --preset "$p" -j "$jobs"
  else
    nice -n "${niceness:-0}" cmake --build --preset "$p" -j "$jobs" --target "$@"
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
if [ "$winpreset" = mingw64 ] && [ "${TOVRIK_SKIP_I686:-0}" != 1 ] &&
  { ! ia32_native || [ "${TOVRIK_FORCE_I686_STAGE:-0}" = 1 ]; }; then
  i686_stage=1
fi
otherpreset=mingw64
[ "$winpreset" = mingw64 ] && otherpreset=mingw

status=0
# The Windows build first, with the whole CPU: its suite starts next.
build "$winpreset"

# ---- The Windows suite, in the background: one prefix and one persistent
# wineserver for the unit tests, a prefix per lane of end-to-end tests. Its
# output is printed when it has ended.
prefix="$root/build/$winpreset/wineprefix"
winarch=i686
[ "$winpreset" = mingw64 ] && winarch=x86_64
win_out="$(mktemp)"
win_times="$(mktemp)"
windows_suite() {
  local rc=0 t=$SECONDS
  . scripts/lib/wine.sh
  wine_prefix_up "$winarch" "$prefix"
  export TOVRIK_WINE_READY=1
  echo "== ctest: $winpreset (wine prefix $prefix)"
  # Beyond the cores: the end-to-end lanes mostly wait.
  LC_ALL=C.UTF-8 ctest --preset "$winpreset" -j "$((jobs + 3))" || rc=1
  echo "$((SECONDS - t))|ctest $winpreset (in the background)" >>"$win_times"
  t=$SECONDS
  echo "== Windows tests again under ANSI code page 1251"
  LC_ALL=ru_RU.UTF-8 ctest --preset "$winpreset" -j "$jobs" -L codepage || rc=1
  echo "$((SECONDS - t))|ctest $winpreset -L codepage (in the background)" >>"$win_times"
  wine_prefix_down "$prefix"
  return "$rc"
}
echo "== the Windows suite runs in the background from here"
win_start=$SECONDS
# A process group of its own, so that an early exit ends all of it.
export -f windows_suite
export winpreset winarch prefix jobs win_times
setsid bash -c windows_suite >"$win_out" 2>&1 &
win_pid=$!
fuzz_pid=""
stop_background() {
  [ -n "${win_pid:-}" ] && kill -- "-$win_pid" 2>/dev/null
  [ -n "${fuzz_pid:-}" ] && kill "$fuzz_pid" 2>/dev/null
  # The i686 stage removes its emulator registration when it ends.
  [ -n "${i686_pid:-}" ] && kill "$i686_pid" 2>/dev/null && wait "$i686_pid"
  wine_prefix_down "$prefix"
}
trap stop_background EXIT

# ---- Beside it, at a lower priority than its Wine processes: the builds and
# suites that take the CPU.
niceness=10
run_ctest() {  # preset [extra ctest args...]
  local p="$1"
  shift
  echo "== ctest: $p $*"
  stage_begin "ctest $p $*"
  nice -n "$niceness" ctest --preset "$p" -j "$jobs" "$@" || status=1
  stage_end
}
build linux
run_ctest linux
build linux-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest linux-asan
build linux-tsan
TSAN_OPTIONS=halt_on_error=1 run_ctest linux-tsan

# The format, on every tracked source.
echo "== format: clang-format --dry-run --Werror"
stage_begin "format check"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror || status=1
stage_end

# The other Windows build: whole for the emulated i686 stage (it runs the i686
# build's test executables) and for the naming check (it reads the mingw
# compile database), otherwise the package's programs only (target msi).
if [ "$otherpreset" = mingw ]; then build mingw; else build mingw64 msi; fi

stage_begin "wait for the Windows suite"
wait "$win_pid" || status=1
win_pid=""
stage_end
echo "== the Windows suite (in the background):"
cat "$win_out"
while IFS='|' read -r secs name; do stage_add "$name" "$secs"; done <"$win_times"
stage_add "Windows suite in all (in the background, until waited for)" "$((SECONDS - win_start))"
rm -f "$win_out" "$win_times"

# The emulated i686 stage once the Windows suite has ended (it registers an
# emulator for i386 programs, which the x86_64 suite must not meet), in the
# background: it runs one test program at a time, and the rest below takes the
# other core.
i686_out="$(mktemp)"
i686_pid=""
if [ "$i686_stage" = 1 ]; then
  i686_start=$SECONDS
  bash scripts/i686-stage.sh >"$i686_out" 2>&1 &
  i686_pid=$!
elif [ "$winpreset" = mingw64 ] && ! ia32_native; then
  echo "== i686 stage left out (TOVRIK_SKIP_I686=1)"
fi

build linux-fuzz

# Fuzz targets, each for a fixed time on one core, beside the naming check: a
# crash, leak or hang fails the run.
secs="${TOVRIK_FUZZ_SECONDS:-60}"
fuzz_all() {
  local f corpus work rc=0
  for f in build/linux-fuzz/tests/fuzz/*_fuzzer; do
    [ -x "$f" ] || continue
    corpus="$root/tests/fuzz/corpus/$(basename "$f" _fuzzer)"
    work="$(mktemp -d)"
    echo "== fuzz: $(basename "$f") for ${secs}s"
    if ! "$f" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 "$work" "$corpus" >"$work.log" 2>&1; then
      tail -40 "$work.log"
      rc=1
    else
      grep -E "^Done|stat::number_of_executed_units" "$work.log" | tail -2 || true
    fi
    rm -rf "$work" "$work.log"
  done
  return "$rc"
}
fuzz_out="$(mktemp)"
fuzz_start=$SECONDS
fuzz_all >"$fuzz_out" 2>&1 &
fuzz_pid=$!

# The naming rule (README.md, "Naming"), through the compile databases of the
# linux and mingw builds.
echo "== naming check"
stage_begin "naming check"
nice -n "$niceness" scripts/check-names.sh -j "$jobs" || status=1
stage_end

stage_begin "wait for the fuzz targets"
wait "$fuzz_pid" || status=1
fuzz_pid=""
stage_end
cat "$fuzz_out"
stage_add "fuzz targets (beside the naming check)" "$((SECONDS - fuzz_start))"
# The settings fuzzer saves into /dev/shm (no flush to disk per run); libFuzzer
# exits without running its cleanup.
rm -rf /dev/shm/settings_fuzzer.* "$fuzz_out" 2>/dev/null || true

if [ -n "$i686_pid" ]; then
  stage_begin "wait for the emulated i686 stage"
  wait "$i686_pid" || status=1
  i686_pid=""
  stage_end
  cat "$i686_out"
  stage_add "emulated i686 stage (in the background)" "$((SECONDS - i686_start))"
fi
rm -f "$i686_out"

# Both installer packages, whichever Windows build the tests ran.
for p in mingw mingw64; do
  echo "== installer package: $p"
  stage_begin "installer package $p"
  cmake --build --preset "$p" -j "$jobs" --target msi || status=1
  stage_end
done

trap - EXIT
stage_report
if [ "$status" -ne 0 ]; then
  echo "== FAILED"
else
  echo "== all suites passed"
fi
exit "$status"
