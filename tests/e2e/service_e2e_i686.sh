#!/bin/bash
# End-to-end run of the 32-bit service under Wine's service manager in a 64-bit
# (WoW64) prefix, driven by native 64-bit tools (wine64's sc and reg, a 64-bit
# svcclient), so that only the service's own processes are 32-bit.
#   service_e2e_i686.sh PREFIX SERVICE_EXE VARNOK_DLL SVCCLIENT64_EXE
# The caller makes sure 32-bit programs run (natively or through an emulator).
# Installs from a folder whose name holds a blank, starts two registers with
# the firewall off, checks both link documents, the threads and the log's
# platform header, stops and uninstalls. One server for the whole run, ended at
# the end; the service is uninstalled on every exit path.
set -u
prefix="$1" svc_exe="$2" varnok_dll="$3" client_exe="$4"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$src/tests/e2e/lib/e2e.sh"
e2e_begin e2e
export LC_ALL=C.UTF-8
loader64="$(wine_loader x86_64)"
loader32="$(wine_loader i686)"
events="$work/wine-stderr.txt"

app_win='C:\Program Files (x86)\Tovrik Test'
app_dir="$prefix/drive_c/Program Files (x86)/Tovrik Test"
log_file="$app_dir/tovrikservice.log"
trace_file="$app_dir/varnok_sim.trace"
key='HKLM\SYSTEM\CurrentControlSet\Services\tovrikservice'
event_key='HKLM\SYSTEM\CurrentControlSet\Services\Eventlog\Application\tovrikservice'

# 64-bit tools (no emulation) and the 32-bit service executable.
w() { WINEDEBUG=-all,+eventlog "$loader64" "$@" </dev/null 2>>"$events"; }
svc() { WINEDEBUG=-all,+eventlog "$loader32" "$app_win\\tovriksvc.exe" "$@" </dev/null 2>>"$events"; }

cleanup() {
  local rc=$?
  trap - EXIT
  if sc_exists 2>/dev/null; then
    w sc stop tovrikservice >/dev/null 2>&1
    client wait tovrikservice 1 60000 >/dev/null 2>&1
    svc /uninstall /silent >/dev/null 2>&1
  fi
  wine_prefix_down "$prefix"
  if [ "$rc" -ne 0 ]; then
    echo "== log:"; tail -40 "$log_file" 2>/dev/null
    echo "== trace:"; cat "$trace_file" 2>/dev/null
    echo "== event traces:"; grep -a eventlog "$events" 2>/dev/null | tail -20
  fi
  exit "$rc"
}

[ -f "$prefix/system.reg" ] || fail "no prefix at $prefix"
wine_prefix_down "$prefix"
trap cleanup EXIT
# The service manager starts with the first command and keeps its standard
# error and environment (the emulator's settings included) for every service.
e2e_server_start -all,+eventlog
cp "$client_exe" "$work/svcclient.exe"
if sc_exists; then fail "a service tovrikservice is installed already"; fi

rm -rf "$app_dir"
mkdir -p "$app_dir"
cp "$svc_exe" "$app_dir/tovriksvc.exe"
cp "$varnok_dll" "$app_dir/varnok.dll"
# Two registers, COM3 and COM4; no firewall commands (each would be a 32-bit
# cmd.exe and netsh.exe started by the service).
{
  printf '[settings]\r\nLog=1\r\nAddFirewallRule=0\r\n'
  for com in 3 4; do
    register_section "$com" $((7001 + com - 3))
  done
} >"$app_dir/tovriksvc.ini"
trace_lines() { grep -a "^$1 " "$trace_file" 2>/dev/null; }
field() { sed "s/.* $1=\\([^ ]*\\).*/\\1/"; }

# Install: the 32-bit executable registers itself with its quoted path.
svc /install /silent || fail "$(install_failure $?)"
q="$(w reg query "$key" | tr -d '\r')"
echo "$q" | grep -qF "ImagePath    REG_SZ    \"$app_win\\tovriksvc.exe\"" || fail "ImagePath: $q"
echo "$q" | grep -qF 'Start    REG_DWORD    0x2' || fail "Start: $q"
w reg query "$event_key" >/dev/null || fail "no event-log key after install"
note "installed from \"$app_win\""

# Start: two links, each with its exact document on a thread of its own.
sc_start
client wait tovrikservice 4 120000 >"$work/wait.txt" || fail "not running: $(cat "$work/wait.txt")"
grep -a 'trace:eventlog' "$events" | grep -qiF -- "$(traced 'Служба запущена')" || fail "no started entry"
for com in 3 4; do
  trace_lines varnok_api_init | grep -qaF " doc=$(document "$com" $((7001 + com - 3)))" ||
    fail "no init with the exact document of COM$com"
done
[ "$(trace_lines varnok_api_init | wc -l)" = 2 ] || fail "not two inits"
[ "$(trace_lines varnok_api_init | field tid | sort -u | wc -l)" = 2 ] || fail "the two links share a thread"
note "two links started with their documents on two threads"

# The log's header: the 32-bit build on a 64-bit system.
header="$(tr -d '\r' <"$log_file" | head -8)"
echo "$header" | grep -qE '[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+ 32-bit$' || fail "header lacks the 32-bit build: $header"
echo "$header" | grep -qF '64-bit Edition)' || fail "header lacks \"64-bit Edition\": $header"
echo "$header" | grep -qx '\[.*\] Intel X64' || fail "header lacks \"Intel X64\": $header"
note "header: the 32-bit build, \"64-bit Edition\", \"Intel X64\""

# Stop: every context is stopped, its run returns, and only then is it released.
w sc stop tovrikservice >/dev/null
client wait tovrikservice 1 120000 >"$work/wait.txt" || fail "not stopped: $(cat "$work/wait.txt")"
wait_no_service_process 300
[ "$(trace_lines varnok_api_deinit | wc -l)" = 2 ] || fail "not two deinits"
for ctx in $(trace_lines varnok_api_init | field result); do
  order="$(grep -an -E "^varnok_api_(run|stop|deinit) .* ctx=$ctx " "$trace_file" |
    sed 's/^\([0-9]*\):\(varnok_api_[a-z]*\) .*/\2/' | tr '\n' ' ')"
  # A run line is written when the run returns; the stop's line may come first.
  case "$order" in
    "varnok_api_stop varnok_api_run varnok_api_deinit " | "varnok_api_run varnok_api_stop varnok_api_deinit ") ;;
    *) fail "context $ctx: calls after init in the order \"$order\"" ;;
  esac
  init_tid="$(trace_lines varnok_api_init | grep -a " result=$ctx " | field tid)"
  trace_lines varnok_api_run | grep -a " ctx=$ctx " | grep -qa " tid=$init_tid " || fail "context $ctx ran off its thread"
  trace_lines varnok_api_deinit | grep -a " ctx=$ctx " | grep -qa ' result=0' || fail "deinit of $ctx failed"
done
note "stop: each link stopped, its run returned, then it was released"

# Uninstall: no registry values are left.
svc /uninstall /silent || fail "uninstall failed"
if sc_exists; then fail "service still there after uninstall"; fi
if w reg query "$key" >/dev/null; then fail "service key still there"; fi
if w reg query "$event_key" >/dev/null; then fail "event-log key still there"; fi
note "uninstalled, no registry values left"
echo "PASS: i686 service end to end"
