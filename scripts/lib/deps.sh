# Installs what the build and the tests need on a Debian 12 machine, once.
# Source it and call ensure_deps; it does nothing when everything is there.
. "$(dirname "${BASH_SOURCE[0]}")/ia32.sh"

TOVRIK_PACKAGES=(
  cmake ninja-build ccache g++ clang libclang-rt-14-dev clang-format clang-tidy
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine32:i386 wine64 qemu-user wixl msitools
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev libspdlog-dev libinih-dev libsimpleini-dev libicu-dev
)

# Where the kernel runs no 32-bit programs, the i686 stage runs them through
# qemu-user, and Debian 12's (7.2) brings threaded Wine processes down: qemu-user
# then comes from bookworm-backports, the one package taken from that suite.
TOVRIK_BACKPORTS=bookworm-backports
TOVRIK_BACKPORTS_SOURCES=/etc/apt/sources.list.d/tovrik-bookworm-backports.sources
TOVRIK_BACKPORTS_PIN=/etc/apt/preferences.d/tovrik-qemu-user

# qemu_from_backports_needed: the emulated i686 stage will run (no 32-bit kernel
# support, or the stage forced), and no qemu-user new enough.
qemu_from_backports_needed() {
  local v
  ia32_native && [ "${TOVRIK_FORCE_I686_STAGE:-0}" != 1 ] && return 1
  v="$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null)"
  [ -z "$v" ] || dpkg --compare-versions "$v" lt "1:$TOVRIK_QEMU_MIN_MAJOR"
}

# add_backports_for_qemu: the suite, pinned so that nothing but qemu-user is
# ever taken from it.
add_backports_for_qemu() {
  if ! grep -rqs "$TOVRIK_BACKPORTS" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    printf '%s\n' 'Types: deb' 'URIs: http://deb.debian.org/debian' "Suites: $TOVRIK_BACKPORTS" \
      'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' >"$TOVRIK_BACKPORTS_SOURCES"
  fi
  printf '%s\n' 'Package: *' "Pin: release n=$TOVRIK_BACKPORTS" 'Pin-Priority: -1' '' \
    'Package: qemu-user' "Pin: release n=$TOVRIK_BACKPORTS" 'Pin-Priority: 500' >"$TOVRIK_BACKPORTS_PIN"
}

ensure_deps() {
  local missing=() p backports=0
  qemu_from_backports_needed && backports=1
  for p in "${TOVRIK_PACKAGES[@]}"; do
    [ "$p" = qemu-user ] && [ "$backports" = 1 ] && continue
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && [ "$backports" = 0 ] && return 0
  [ ${#missing[@]} -gt 0 ] && echo "== installing: ${missing[*]}"
  [ "$backports" = 1 ] &&
    echo "== installing qemu-user from $TOVRIK_BACKPORTS (this kernel runs no 32-bit programs; the i686 stage needs qemu $TOVRIK_QEMU_MIN_MAJOR or newer)"
  if [ "$(id -u)" -ne 0 ]; then
    echo "error: run as root to install the packages above" >&2
    return 1
  fi
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  [ "$backports" = 1 ] && add_backports_for_qemu
  apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || return 1
  fi
  if [ "$backports" = 1 ]; then
    apt-get install -y -qq --no-install-recommends "qemu-user/$TOVRIK_BACKPORTS" >/dev/null || return 1
  fi
  return 0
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
