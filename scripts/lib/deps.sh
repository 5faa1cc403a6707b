# Installs what the build and the tests need on a Debian 12 machine, once.
# Source it and call ensure_deps; it does nothing when everything is there.

TOVRIK_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine32:i386 wine64 qemu-user wixl msitools
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev libspdlog-dev libinih-dev libsimpleini-dev libicu-dev
)

ensure_deps() {
  local missing=() p
  for p in "${TOVRIK_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "== installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "error: run as root to install the missing packages above" >&2
    return 1
  fi
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# choose_windows_preset: mingw (i686, the product) where the kernel runs 32-bit
# programs itself (an emulator registered for them does not count), otherwise
# mingw64 under wine64. TOVRIK_FORCE_WIN64=1 forces the second path.
choose_windows_preset() {
  if [ "${TOVRIK_FORCE_WIN64:-0}" = "1" ]; then
    echo mingw64
  elif wine_can_run_32bit; then
    echo mingw
  else
    echo mingw64
  fi
}
