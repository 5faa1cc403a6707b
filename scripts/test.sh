#!/bin/bash
# The test command: installs what is missing, builds every preset and runs every
# suite (native, ASan/UBSan, TSan, the Windows build under Wine with ANSI code
# pages 1252 and 1251, and the fuzz targets). Exits non-zero on any failure.
# Where the kernel runs no 32-bit programs, the Windows suite runs the x86_64
# build under wine64 and an i686 stage then runs the product build through
# qemu-user 10 (scripts/i686-stage.sh), installed there from bookworm-backports
# (that package alone). The fuzz target, the other Windows build and the naming
# check are done beside the suites at the lowest priority; every stage's time is
# printed at the end under "== stage times". Compiles go through ccache where it
# is installed (its cache outside the clone, shared by every clone here).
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

# Built in the foreground: what the native runs and the Windows suite run.
for p in linux linux-asan linux-tsan "$winpreset"; do build "$p"; done

# The rest is built, and the naming rule checked, beside the native and Windows
# suites, at the lowest priority, on the CPU their waits leave idle: the fuzz
# target; the other Windows build, whole for the emulated i686 stage (it runs
# the i686 build's test executables), otherwise only for its installer package;
# then the naming check (README.md, "Naming"), which reads the compile
# databases of linux and mingw. Each piece's time goes into the stage times.
otherpreset=mingw64
[ "$winpreset" = mingw64 ] && otherpreset=mingw
othertargets=msi
[ "$otherpreset" = mingw ] && [ "$i686_stage" = 1 ] && othertargets=""
beside_out="$(mktemp)"
beside_times="$(mktemp)"
beside_start=$SECONDS
beside() {  # NAME COMMAND...: one timed piece of the background work
  local name="$1" t=$SECONDS rc=0
  shift
  echo "== $name"
  "$@" || rc=1
  echo "$((SECONDS - t))|$name (beside the suites)" >>"$beside_times"
  return "$rc"
}
background_work() {
  local rc=0
  beside "build linux-fuzz" bash -c 'cmake --preset linux-fuzz >/dev/null && cmake --build --preset linux-fuzz -j "$1"' _ "$jobs" || rc=1
  beside "build $otherpreset${othertargets:+ ($othertargets)}" bash -c \
    'cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$2" ${3:+--target "$3"}' _ \
    "$otherpreset" "$jobs" "$othertargets" || rc=1
  beside "naming check" scripts/check-names.sh -j "$jobs" || rc=1
  return "$rc"
}
beside_running() {  # an ended process stays a zombie until it is waited for
  local st
  st="$(ps -o stat= -p "$beside_pid" 2>/dev/null)"
  [ -n "$st" ] && [ "${st:0:1}" != Z ]
}
wait_beside() {  # N: until N pieces of the background work have ended (or all of it)
  while [ "$(wc -l <"$beside_times")" -lt "$1" ] && beside_running; do sleep 1; done
}
echo "== beside the suites (nice 19): build linux-fuzz, build $otherpreset${othertargets:+ ($othertargets)}, naming check"
# A process group of its own, so that an early exit ends all of it.
export -f beside background_work
export jobs otherpreset othertargets beside_times
setsid nice -n 19 bash -c background_work >"$beside_out" 2>&1 &
beside_pid=$!
trap '[ -n "${beside_pid:-}" ] && kill -- "-$beside_pid" 2>/dev/null' EXIT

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

# One prefix and one persistent wineserver for the whole Windows run.
prefix="$root/build/$winpreset/wineprefix"
winarch=i686
[ "$winpreset" = mingw64 ] && winarch=x86_64
cleanup() { wine_prefix_down "$prefix"; }
# An early exit also ends the naming check's process group.
trap 'cleanup; [ -n "${beside_pid:-}" ] && kill -- "-$beside_pid" 2>/dev/null' EXIT
echo "== wine prefix: $prefix"
wine_prefix_up "$winarch" "$prefix"
export TOVRIK_WINE_READY=1
LC_ALL=C.UTF-8 run_ctest "$winpreset"
echo "== Windows tests again under ANSI code page 1251"
LC_ALL=ru_RU.UTF-8 run_ctest "$winpreset" -L codepage
cleanup
trap '[ -n "${beside_pid:-}" ] && kill -- "-$beside_pid" 2>/dev/null' EXIT

if [ "$i686_stage" = 1 ]; then
  stage_begin "wait for the i686 build"
  wait_beside 2
  stage_begin "emulated i686 stage"
  bash scripts/i686-stage.sh || status=1
elif [ "$winpreset" = mingw64 ] && ! ia32_native; then
  echo "== i686 stage left out (TOVRIK_SKIP_I686=1)"
fi

# The fuzz target's build first; the rest of the background work goes on
# beside the fuzzer, which takes one core.
stage_begin "wait for the fuzz build"
wait_beside 1
stage_end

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

stage_begin "wait for the rest of the background work"
wait "$beside_pid" || status=1
beside_pid=""
trap - EXIT
stage_end
echo "== beside the suites:"
cat "$beside_out"
while IFS='|' read -r secs name; do stage_add "$name" "$secs"; done <"$beside_times"
stage_add "background work in all (nice 19)" "$((SECONDS - beside_start))"
rm -f "$beside_out" "$beside_times"

# Both installer packages, whichever Windows build the tests ran.
for p in mingw mingw64; do
  echo "== installer package: $p"
  stage_begin "installer package $p"
  cmake --build --preset "$p" -j "$jobs" --target msi || status=1
done

stage_report
if [ "$status" -ne 0 ]; then
  echo "== FAILED"
else
  echo "== all suites passed"
fi
exit "$status"
