#!/bin/bash
# Demo: builds the service and the simulated network library, installs the
# service in a Wine prefix of its own, starts it with two registers, shows its
# state, log and the simulator's trace, then stops and uninstalls it.
# Ends by itself and leaves no Wine process behind.
#   TOVRIK_FORCE_WIN64=1  use the x86_64 build even where 32-bit programs run
#   TOVRIK_DEMO_I686=1    where the kernel runs no 32-bit programs: run the
#                         product (i686) build through qemu-user (minutes)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
. scripts/lib/wine.sh
. scripts/lib/deps.sh

ensure_deps
preset="$(choose_windows_preset)"
emulated=0
if [ "$preset" = mingw ]; then
  arch=i686
  echo "== building the product (i686, preset mingw)"
elif [ "${TOVRIK_DEMO_I686:-0}" = 1 ] && ! ia32_native; then
  preset=mingw
  arch=i686
  emulated=1
  echo "== building the product (i686, preset mingw); this kernel runs no 32-bit programs: they run through qemu-user"
else
  arch=x86_64
  echo "== this machine runs no 32-bit programs (or TOVRIK_FORCE_WIN64=1): building the x86_64 variant (preset mingw64) for wine64"
  ia32_native || echo "   the product build can be shown with TOVRIK_DEMO_I686=1 (minutes, through emulation)"
fi
build="$root/build/$preset"
cmake --preset "$preset" -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target tovriksvc varnok_sim_full >/dev/null

wine_env
# The ANSI code page of a Russian shop computer (1251), so the log shows its Cyrillic lines.
export LC_ALL=ru_RU.UTF-8
prefix="$build/demo-wineprefix"
export WINEPREFIX="$prefix"
loader="$(wine_loader "$arch")"
server="$(wine_server)"
# Through the emulator, sc, reg and cmd are the native 64-bit ones of a WoW64
# prefix: only the service's own processes are 32-bit.
tools="$loader"
wait_scale=1
if [ "$emulated" = 1 ]; then
  prefix="$build/demo-emu-wineprefix"
  export WINEPREFIX="$prefix"
  tools="$(wine_loader x86_64)"
  wait_scale=10
fi
app_dir="$prefix/drive_c/Program Files/Tovrik"
app_win='C:\Program Files\Tovrik'
events="$build/demo-events.txt"
w() { WINEDEBUG=-all,+eventlog "$tools" "$@" </dev/null 2>>"$events"; }
svc() { WINEDEBUG=-all,+eventlog "$loader" "$app_win\\tovriksvc.exe" "$@" </dev/null 2>>"$events"; }

installed=0
cleanup() {
  local rc=$?
  trap - EXIT
  if [ "$installed" = 1 ]; then
    w sc stop tovrikservice >/dev/null 2>&1 || true
    wait_state STOPPED 20 >/dev/null 2>&1 || true
    svc /uninstall /silent || true
  fi
  wine_prefix_down "$prefix"
  [ "$emulated" = 1 ] && ia32_emulation_off
  exit "$rc"
}

state() { w sc query tovrikservice 2>/dev/null | tr -d '\r' | awk '/STATE/ {print $4}'; }
wait_state() {  # NAME SECONDS
  local i
  for i in $(seq 1 $(($2 * 5 * wait_scale))); do
    [ "$(state)" = "$1" ] && return 0
    sleep 0.2
  done
  echo "error: the service did not reach $1 within $2 s" >&2
  return 1
}

echo "== Wine prefix $prefix"
"$server" -k >/dev/null 2>&1 </dev/null || true
"$server" -w >/dev/null 2>&1 </dev/null || true
trap cleanup EXIT
if [ "$emulated" = 1 ]; then
  # Registered for this demo only; the cleanup removes it.
  ia32_emulation_on
  ia32_emulation_env
  echo "== qemu-i386 registered for i386 programs as $TOVRIK_BINFMT_NAME until the demo ends"
  # The prefix's 32-bit half is made by 32-bit processes: a new prefix takes a minute or two.
  [ -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ] || rm -rf "$prefix"
fi
if [ ! -f "$prefix/system.reg" ]; then
  WINEDEBUG=-all "$tools" wineboot -i >/dev/null 2>&1 </dev/null
fi
wine_service_start_timeout "$tools" "$prefix"
"$server" -w >/dev/null 2>&1 </dev/null || true
: >"$events"
# One server for the whole demo; the service manager started by the first
# command keeps the event-log trace on and writes it to $events.
WINEDEBUG=-all,+eventlog "$server" -p >/dev/null 2>&1 </dev/null
w cmd.exe /c ver >/dev/null

rm -rf "$app_dir"
mkdir -p "$app_dir"
cp "$build/src/service/tovriksvc.exe" "$app_dir/"
# The simulated network library stands in for the maker's varnok.dll.
cp "$build/tests/sim/full/varnok.dll" "$app_dir/varnok.dll"
cat >"$app_dir/tovriksvc.ini" <<'INI'
[settings]
Log=1
LogFile=tovrikservice.log
AddFirewallRule=1

[COM3]
TCPPort=7777
TCPPortKKT=7778
SocksPort=1080
IP=192.168.137.1
IPKKT=192.168.137.2
DNS=8.8.8.8

[COM4]
TCPPort=7787
TCPPortKKT=7788
SocksPort=1081
IP=192.168.138.1
IPKKT=192.168.138.2
DNS=8.8.8.8
INI
if [ "$emulated" = 1 ]; then
  # Each firewall command would be a 32-bit cmd.exe and netsh.exe under the
  # emulator, where the service's stop was seen to wait on them without end;
  # the x86_64 demo shows the commands.
  sed -i 's/^AddFirewallRule=1$/AddFirewallRule=0/' "$app_dir/tovriksvc.ini"
fi
sed -i 's/$/\r/' "$app_dir/tovriksvc.ini"
echo "== settings ($app_win\\tovriksvc.ini)"
tr -d '\r' <"$app_dir/tovriksvc.ini" | sed 's/^/   /'

echo "== tovriksvc.exe /install /silent"
svc /install /silent
installed=1
w reg query 'HKLM\SYSTEM\CurrentControlSet\Services\tovrikservice' | tr -d '\r' | grep -E 'DisplayName|ImagePath|Start|ObjectName|Description' | sed 's/^ */   /'

echo "== sc start tovrikservice"
w sc start tovrikservice >/dev/null
wait_state RUNNING 30
w sc query tovrikservice | tr -d '\r' | grep -E 'STATE|CHECKPOINT|WAIT_HINT' | sed 's/^ */   /'

echo "== sc stop tovrikservice"
w sc stop tovrikservice >/dev/null
wait_state STOPPED 30
w sc query tovrikservice | tr -d '\r' | grep -E 'STATE' | sed 's/^ */   /'

echo "== tovriksvc.exe /uninstall /silent"
svc /uninstall /silent
installed=0
wine_prefix_down "$prefix"
if [ "$emulated" = 1 ]; then
  ia32_emulation_off
  echo "== $TOVRIK_BINFMT_NAME removed"
fi
trap - EXIT

echo "== the log ($app_win\\tovrikservice.log, ANSI text)"
iconv -f CP1251 -t UTF-8 "$app_dir/tovrikservice.log" 2>/dev/null | tr -d '\r' | sed 's/^/   /' || true
echo "== the simulator's trace ($app_win\\varnok_sim.trace)"
tr -d '\r' <"$app_dir/varnok_sim.trace" | sed 's/^/   /'
echo "== event-log entries (Wine traces them instead of storing them)"
# Non-ASCII text comes as \XXXX UTF-16 code units: shown decoded.
grep -a 'eventlog:ReportEventW' "$events" | sed 's/\\\([0-9a-fA-F]\{4\}\)/\\u\1/g' |
  while IFS= read -r line; do printf '   %b\n' "$line"; done || true
echo "== files"
echo "   service folder: $app_dir"
echo "   Wine prefix:    $prefix"
echo "   event traces:   $events"
echo "== done: the service was installed, started, stopped and uninstalled; no Wine process is left"
