# Shared Wine helpers for scripts/test.sh, scripts/demo.sh and scripts/wine-run.sh.
# Source it; every function works on WINEPREFIX and the loader of one bitness.
. "$(dirname "${BASH_SOURCE[0]}")/ia32.sh"

# Wine headless, quiet and without Mono/Gecko lookups in new prefixes.
wine_env() {
  unset DISPLAY WAYLAND_DISPLAY
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
  export WINEDEBUG="${WINEDEBUG:--all}"
}

# wine_loader ARCH -> path of the loader for i686 or x86_64 executables.
wine_loader() {
  if [ "$1" = "x86_64" ]; then
    local l
    for l in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64 "$(command -v wine64 2>/dev/null)"; do
      [ -n "$l" ] && [ -x "$l" ] && { echo "$l"; return 0; }
    done
    l="$(dpkg -L wine64 2>/dev/null | grep -E '/wine64$' | head -n1)"
    [ -n "$l" ] && { echo "$l"; return 0; }
    echo "wine64-not-found"
  else
    if [ -x /usr/lib/wine/wine ]; then echo /usr/lib/wine/wine; else command -v wine || echo wine-not-found; fi
  fi
}

# wine_run COMMAND...: runs a Wine loader command, and once more when the loader
# died in glibc's exit-time assertion ("Inconsistency detected by ld.so:
# dl-fini.c"): a race of Debian 12's glibc with threads Wine still has at exit.
# The program had finished by then, but its exit status is lost.
wine_run() {
  local err rc attempt
  err="$(mktemp)"
  for attempt in 1 2; do
    # Into a file, not a pipe: a Wine process that outlives the program could
    # hold a pipe open.
    "$@" 2>"$err"
    rc=$?
    cat "$err" >&2
    if [ "$rc" -eq 0 ] || [ "$attempt" -eq 2 ] || ! grep -q '^Inconsistency detected by ld.so: dl-fini\.c' "$err"; then
      break
    fi
    echo "wine-run: the Wine loader failed at exit (glibc's dl-fini race); running the program again" >&2
  done
  rm -f "$err"
  return "$rc"
}

# The wineserver binary (the 64-bit one serves both bitnesses when present).
wine_server() {
  local s
  for s in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver32 "$(command -v wineserver 2>/dev/null)"; do
    [ -n "$s" ] && [ -x "$s" ] && { echo "$s"; return 0; }
  done
  echo wineserver-not-found
}

# Does Wine run 32-bit programs natively here? The kernel must run them itself
# (where it does not, Wine's 32-bit loader fails with "Exec format error", or
# runs only through an emulator registered in binfmt_misc).
wine_can_run_32bit() {
  ia32_native && [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1
}

# wine_service_start_timeout LOADER PREFIX: services.exe waits a minute, not
# Wine's 10 s, for a starting service process to connect before it kills it (a
# Wine process on a loaded 2-core machine sometimes takes longer to come up).
# services.exe reads the value when it starts; Wine takes it as text.
wine_service_start_timeout() {
  grep -qF '"ServicesPipeTimeout"="60000"' "$2/system.reg" 2>/dev/null && return 0
  "$1" reg add 'HKLM\System\CurrentControlSet\Control' /v ServicesPipeTimeout /t REG_SZ /d 60000 /f \
    >/dev/null 2>&1 </dev/null 9>&-
}

# wine_prefix_up ARCH PREFIX: creates the prefix once (under a lock, tests may
# run in parallel) and keeps one wineserver alive for it, with its output
# redirected away so that no test's pipe is held open by the server.
wine_prefix_up() {
  local arch="$1" prefix="$2" server loader
  wine_env
  export WINEPREFIX="$prefix"
  server="$(wine_server)"
  loader="$(wine_loader "$arch")"
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      "$loader" wineboot -i >/dev/null 2>&1 </dev/null 9>&-
      "$server" -w >/dev/null 2>&1 </dev/null 9>&- || true
    fi
    # -p: persistent; ended by wine_prefix_down (or by itself after the linger).
    "$server" -p${TOVRIK_WINESERVER_LINGER:-} >/dev/null 2>&1 </dev/null 9>&- || true
    # Wine's own system processes (services.exe, ...) start with the first
    # client and keep its standard handles: start them here with none.
    "$loader" cmd.exe /c ver >/dev/null 2>&1 </dev/null 9>&- || true
  ) 9>"$prefix.lock"
}

# wine_prefix_down PREFIX: ends every Wine process of the prefix and its server.
wine_prefix_down() {
  local prefix="$1"
  WINEPREFIX="$prefix" "$(wine_server)" -k >/dev/null 2>&1 </dev/null 9>&- || true
  WINEPREFIX="$prefix" "$(wine_server)" -w >/dev/null 2>&1 </dev/null 9>&- || true
}

# wine_service_pids PREFIX: Linux ids of the service processes (tovriksvc.exe)
# that run in that Wine prefix.
wine_service_pids() {
  local p
  for p in $(pgrep -f '\\tovriksvc\.exe' 2>/dev/null); do
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$1" && echo "$p"
  done
}
