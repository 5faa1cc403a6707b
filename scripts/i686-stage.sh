#!/bin/bash
# The product build (preset mingw, i686) on a machine whose kernel runs no
# 32-bit programs: qemu-user is registered for i386 programs for this stage
# only and removed on every exit path. In a 64-bit (WoW64) prefix of its own it
# runs every i686 test executable once, all its cases in one process, and the
# service end to end. It needs qemu-user 10 or newer (scripts/test.sh installs
# it from bookworm-backports on such machines).
#   i686-stage.sh   (after both Windows presets are built; run as root)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
. scripts/lib/wine.sh
. scripts/lib/ia32.sh

build32="$root/build/mingw"
build64="$root/build/mingw64"
prefix="$build32/emu-wineprefix"
started=$(date +%s)
qemu="qemu-i386 $(ia32_qemu_version)"

cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  wine_prefix_down "$prefix"
  ia32_emulation_off
  [ -e "$TOVRIK_BINFMT_DIR/$TOVRIK_BINFMT_NAME" ] && { echo "error: $TOVRIK_BINFMT_NAME still registered"; rc=1; }
  echo "== i686 stage: $(($(date +%s) - started)) s with $qemu"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

native=" this kernel runs no 32-bit programs"
ia32_native && native=" forced: this kernel runs 32-bit programs itself"
echo "== i686 stage: the product build through $qemu ($TOVRIK_QEMU_I386;$native)"
if ! ia32_qemu_fit; then
  echo "error: the i686 suite needs qemu-user $TOVRIK_QEMU_MIN_MAJOR or newer (bookworm-backports; scripts/test.sh installs it)"
  exit 1
fi
wine_env
export WINEPREFIX="$prefix"
wine_prefix_down "$prefix"
ia32_emulation_on || exit 1
ia32_emulation_env

# The prefix's 32-bit half (syswow64) is made by 32-bit processes: with the
# emulator registered.
if [ ! -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ]; then
  rm -rf "$prefix"
  t=$(date +%s)
  "$(wine_loader x86_64)" wineboot -i >/dev/null 2>&1 </dev/null
  "$(wine_server)" -w >/dev/null 2>&1 </dev/null
  [ -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ] || { echo "error: no 32-bit half in $prefix"; exit 1; }
  echo "== WoW64 prefix made in $(($(date +%s) - t)) s: $prefix"
fi
wine_service_start_timeout "$(wine_loader x86_64)" "$prefix"
"$(wine_server)" -w >/dev/null 2>&1 </dev/null

status=0
wine_prefix_up x86_64 "$prefix"
# Test executables of the i686 build; tovrikcfg's cases and the end-to-end
# helpers are not test executables.
mapfile -t tests < <(find "$build32/tests" -name '*.exe' -not -path '*/CMakeFiles/*' -not -path '*/e2e/*' | sort)
[ ${#tests[@]} -gt 0 ] || { echo "error: no i686 test executables under $build32/tests"; exit 1; }
for exe in "${tests[@]}"; do
  name="${exe#"$build32/tests/"}"
  out="$(mktemp)"
  t=$(date +%s)
  (cd "$(dirname "$exe")" && LC_ALL=C.UTF-8 timeout 600 "$(wine_loader i686)" "$exe" --gtest_brief=1 \
    </dev/null >"$out" 2>&1)
  rc=$?
  summary="$(grep -a -E '^\[  PASSED  \]|^\[  FAILED  \] [0-9]+ test' "$out" | tr -d '\r' | tr '\n' ' ')"
  if [ "$rc" -eq 0 ] && grep -qa '^\[  PASSED  \]' "$out"; then
    echo "   ok    $name: $summary($(($(date +%s) - t)) s)"
  else
    echo "   FAIL  $name (exit $rc, $(($(date +%s) - t)) s):"
    tail -40 "$out" | sed 's/^/      /'
    status=1
  fi
  rm -f "$out"
done
wine_prefix_down "$prefix"

echo "== i686 service end to end (native 64-bit sc, reg and svcclient)"
bash tests/e2e/service_e2e_i686.sh "$prefix" "$build32/src/service/tovriksvc.exe" \
  "$build32/tests/sim/full/varnok.dll" "$build64/tests/e2e/svcclient.exe" || status=1
exit "$status"
