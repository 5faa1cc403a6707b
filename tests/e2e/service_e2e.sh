#!/bin/bash
# End-to-end tests of the service under Wine, with Wine's own service manager.
#   service_e2e.sh SCENARIO ARCH PREFIX SERVICE_EXE VARNOK_DLL SVCCLIENT_EXE NETSH_EXE [TOVRIKCFG_EXE]
# SCENARIO: install | run | novarnok | bare | repeat | cfg | lookalike | firewall | hung | hung_stop | restart | heal
#           | firewall_down | reload
# TOVRIK_E2E_LOCALE: the locale of the run, and so Wine's ANSI code page
# (default C.UTF-8: code page 1252; ru_RU.UTF-8: 1251).
# One wineserver is kept alive for the whole scenario (the service dies with
# it) and ended at the end; the service is uninstalled on every exit path,
# since services.exe starts automatic services whenever it starts.
set -u
scenario="$1" arch="$2" prefix="$3" svc_exe="$4" varnok_dll="$5" client_exe="$6" netsh_exe="$7" cfg_exe="${8:-}"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$src/tests/e2e/lib/e2e.sh"
e2e_begin "$scenario"
export LC_ALL="${TOVRIK_E2E_LOCALE:-C.UTF-8}"
# Wine prefers its own netsh (which does nothing) to the stand-in file; the
# service inherits this from services.exe, started by the first command below.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;netsh.exe=n"
loader="$(wine_loader "$arch")"
events="$work/wine-stderr.txt"  # Wine's event-log traces of every process of the run

app_win='C:\Program Files\Tovrik Test'
app_dir="$prefix/drive_c/Program Files/Tovrik Test"
if [ "$arch" = x86_64 ]; then sys_dir="$prefix/drive_c/windows/system32"; else sys_dir="$prefix/drive_c/windows/syswow64"; fi
netsh_calls="$sys_dir/netsh-calls.txt"
netsh_rules_file="$sys_dir/netsh-rules.txt"  # the stand-in's rules, one name a line
netsh_slow="$sys_dir/netsh-slow.txt"         # "MS COUNT": the next COUNT deletes take MS each
log_file="$app_dir/tovrikservice.log"
trace_file="$app_dir/varnok_sim.trace"

# Wine commands: standard input closed, their traces into the event file.
w() { WINEDEBUG=-all,+eventlog "$loader" "$@" </dev/null 2>>"$events"; }
svc() { w "$app_win\\tovriksvc.exe" "$@"; }
uninstall_service() { svc /uninstall /silent; }

cleanup() {
  local rc=$?
  trap - EXIT
  # The package's value, when a scenario wrote it, would refuse the uninstall.
  [ -n "${package_value_written:-}" ] && (package_value delete /f) >/dev/null 2>&1
  # In a subshell: a fail in it (a service that does not end) must not skip
  # ending the server, or the next scenario waits for it for ever.
  (stop_and_uninstall) >/dev/null 2>&1
  wine_prefix_down "$prefix"
  if [ "$rc" -ne 0 ]; then
    echo "== log:"; cat "$log_file" 2>/dev/null | tail -40
    echo "== event traces:"; grep -a eventlog "$events" 2>/dev/null | tail -20
    echo "== library trace:"; tail -20 "$trace_file" 2>/dev/null
  fi
  exit "$rc"
}

# The prefix is made once and reused; this scenario's server starts fresh
# with the event-log trace on, its output away from any pipe of ctest.
e2e_prefix_made "$loader" "$server"
wine_prefix_down "$prefix"
trap cleanup EXIT
# services.exe starts with the server's first command and keeps its standard
# error: every service process writes its event-log traces there.
e2e_server_start -all,+eventlog
cp "$client_exe" "$work/svcclient.exe"
stop_and_uninstall

rm -rf "$app_dir"
mkdir -p "$app_dir"
cp "$svc_exe" "$app_dir/tovriksvc.exe"
cp "$netsh_exe" "$sys_dir/netsh.exe"
rm -f "$netsh_calls" "$netsh_rules_file" "$netsh_slow" "$sys_dir/netsh-down"

# write_settings PORT... : Log on, one register per port from COM3 on.
write_settings() {
  local com=3 p
  {
    printf '[settings]\r\nLog=1\r\n'
    for p in "$@"; do
      register_section "$com" "$p"
      com=$((com + 1))
    done
  } >"$app_dir/tovriksvc.ini"
}
# The log holds ANSI text; under code page 1252 Cyrillic letters become "?".
ansi() { printf '%s' "$1" | sed 's/[^ -~]/?/g'; }
# Lines of FILE holding TEXT, as UTF-8 or as its code page 1252 form.
count_in() { grep -acF -e "$2" -e "$(ansi "$2")" "$1" 2>/dev/null || true; }
has_line() { [ "$(count_in "$1" "$2")" -gt 0 ]; }
expect_event() {  # KIND(trace|warn|err) TEXT
  local t
  t="$(traced "$2")"
  grep -a "$1:eventlog" "$events" | grep -qiF -- "$t" || fail "no $1 event-log entry \"$2\" ($t)"
}

install_service() {
  svc /install /silent || fail "$(install_failure $?)"
  sc_exists || fail "service not there after install"
}

wait_running() {
  client wait tovrikservice 4 30000 >"$work/wait.txt" || fail "service did not reach running: $(cat "$work/wait.txt")"
}
wait_stopped() {
  client wait tovrikservice 1 30000 >"$work/wait.txt" || fail "service did not reach stopped: $(cat "$work/wait.txt")"
}

# every_netsh_call PORT... : waits for the delete (or add) commands of every register.
expect_netsh() {  # VERB PORT...
  local verb="$1" i p line missing
  shift
  for i in $(seq 1 100); do
    missing=""
    for p in "$@"; do
      for dir in IN OUT; do
        if [ "$verb" = add ]; then
          line="advfirewall firewall add rule name=tovrikservice_${p}_${dir} protocol=TCP localport=${p} action=allow dir=${dir}"
        else
          line="advfirewall firewall delete rule name=tovrikservice_${p}_${dir}"
        fi
        grep -qF -- "$line" "$netsh_calls" 2>/dev/null || missing="$missing $verb-$p-$dir"
      done
    done
    [ -z "$missing" ] && return 0
    sleep 0.1
  done
  fail "netsh commands missing:$missing"
}

scenario_install() {
  write_settings 7001
  install_service
  local q ev
  q="$(w reg query 'HKLM\SYSTEM\CurrentControlSet\Services\tovrikservice' | tr -d '\r')"
  echo "$q" | grep -qF "ImagePath    REG_SZ    \"$app_win\\tovriksvc.exe\"" || fail "ImagePath not quoted: $q"
  echo "$q" | grep -qF 'DisplayName    REG_SZ    Velmora:  Tovrik service' || fail "DisplayName: $q"
  echo "$q" | grep -qF 'Description    REG_SZ    Velmora: Tovrik service' || fail "Description: $q"
  echo "$q" | grep -qF 'Type    REG_DWORD    0x10' || fail "Type: $q"
  echo "$q" | grep -qF 'Start    REG_DWORD    0x2' || fail "Start: $q"
  echo "$q" | grep -qF 'ErrorControl    REG_DWORD    0x1' || fail "ErrorControl: $q"
  echo "$q" | grep -qF 'ObjectName    REG_SZ    LocalSystem' || fail "ObjectName: $q"
  ev="$(w reg query 'HKLM\SYSTEM\CurrentControlSet\Services\Eventlog\Application\tovrikservice' | tr -d '\r')"
  echo "$ev" | grep -qF "EventMessageFile    REG_SZ    $app_win\\tovriksvc.exe" || fail "EventMessageFile: $ev"
  echo "$ev" | grep -qF 'TypesSupported    REG_DWORD    0x7' || fail "TypesSupported: $ev"
  note "installed with the identity and the three registry values"

  # A second install fails at creation and does not run the after-install step.
  if svc /install /silent; then fail "second install reported success"; fi
  [ "$(count_in "$log_file" 'Установка службы')" = 1 ] || fail "after-install ran again: $(cat "$log_file")"
  [ "$(count_in "$log_file" 'Service Create')" = 2 ] || fail "every mode creates the module"
  note "second install fails without the after-install step"

  svc /uninstall /silent || fail "uninstall failed"
  if sc_exists; then fail "service still there after uninstall"; fi
  if w reg query 'HKLM\SYSTEM\CurrentControlSet\Services\Eventlog\Application\tovrikservice' >/dev/null; then
    fail "event-log key still there"
  fi
  [ "$(count_in "$log_file" 'Деинсталляция службы')" = 1 ] || fail "no uninstall line in the log"
  if svc /uninstall /silent; then fail "uninstalling a missing service reported success"; fi
  note "uninstall removes the service and the event-log key"
}

scenario_run() {
  cp "$varnok_dll" "$app_dir/varnok.dll"
  write_settings 7001 7002
  install_service
  sc_start
  wait_running
  expect_event trace "Служба запущена"
  # Each register's exact document reached the library, each link on its own thread.
  local com
  for com in 3 4; do
    grep -aF "doc=$(document "$com" $((7001 + com - 3)))" "$trace_file" | grep -qa '^varnok_api_init ' ||
      fail "no init with the document of COM$com: $(cat "$trace_file")"
  done
  [ "$(grep -ac '^varnok_api_init ' "$trace_file")" = 2 ] || fail "not two inits: $(cat "$trace_file")"
  [ "$(grep -a '^varnok_api_init ' "$trace_file" | sed 's/.* tid=\([0-9]*\).*/\1/' | sort -u | wc -l)" = 2 ] ||
    fail "the two links do not run on two threads"
  expect_netsh add 7001 7002
  for s in "Service Create" "$(printf '=%.0s' $(seq 1 61))" '  Запуск службы' "version "; do
    has_line "$log_file" "$s" || fail "log lacks \"$s\""
  done
  note "sc start: two links up with their documents and firewall rules"

  w sc stop tovrikservice >/dev/null
  wait_stopped
  # Each add deleted its rule first: the stop's deletes are the second ones.
  wait_netsh_calls delete 2 7001 7002
  for i in $(seq 1 50); do
    [ "$(grep -ac '^varnok_api_deinit ' "$trace_file")" = 2 ] && break
    sleep 0.1
  done
  [ "$(grep -ac '^varnok_api_stop ' "$trace_file")" -ge 2 ] || fail "links not stopped: $(cat "$trace_file")"
  [ "$(grep -ac '^varnok_api_deinit ' "$trace_file")" = 2 ] || fail "contexts not released: $(cat "$trace_file")"
  has_line "$log_file" '  Остановка службы' || fail "log lacks the stop banner"
  # A run line is written when the run returns: each context ran on the thread that made it.
  local line tid ctx
  while read -r line; do
    tid="$(echo "$line" | sed 's/.* tid=\([0-9]*\).*/\1/')"
    ctx="$(echo "$line" | sed 's/.* result=\([0-9]*\).*/\1/')"
    grep -a '^varnok_api_run ' "$trace_file" | grep -a " tid=$tid " | grep -qa " ctx=$ctx " ||
      fail "context $ctx did not run on its thread $tid: $(cat "$trace_file")"
  done < <(grep -a '^varnok_api_init ' "$trace_file")
  wait_no_service_process
  grep -qaF "Service Destroy" "$log_file" || fail "log lacks Service Destroy"
  note "sc stop: both links stopped, every delete command issued"

  # Pause, then stop: the stop is handled although the service thread waits paused.
  sc_start
  wait_running
  client control tovrikservice 2 >"$work/pause.txt" || fail "pause refused"
  grep -q '^state=7 ' "$work/pause.txt" || fail "not paused: $(cat "$work/pause.txt")"
  client control tovrikservice 1 >"$work/stop.txt" || fail "stop refused while paused"
  tail -1 "$work/stop.txt" | grep -q '^state=1 ' || fail "not stopped after pause: $(cat "$work/stop.txt")"
  [ "$(count_in "$log_file" '  Остановка службы')" = 2 ] || fail "stop handler did not run after pause"
  wait_no_service_process
  note "pause then stop works"

  # Four registers: the checkpoint advances while the start is pending.
  write_settings 7001 7002 7003 7004
  client start tovrikservice >"$work/start.txt" || fail "start of four registers failed: $(cat "$work/start.txt")"
  local cps
  cps="$(grep '^state=2 ' "$work/start.txt" | sed 's/.*checkpoint=\([0-9]*\).*/\1/' | sort -un | tr '\n' ' ')"
  [ "$(echo $cps | wc -w)" -ge 4 ] || fail "checkpoint did not advance during the start: $(cat "$work/start.txt")"
  grep '^state=2 ' "$work/start.txt" | grep -qv 'hint=5000 accepted=0' && fail "start pending with other hint or controls"
  tail -1 "$work/start.txt" | grep -q '^state=4 checkpoint=0 hint=5000 accepted=15' || fail "running status: $(tail -1 "$work/start.txt")"
  client control tovrikservice 1 >"$work/stop4.txt" || fail "stop of four registers refused"
  tail -1 "$work/stop4.txt" | grep -q '^state=1 checkpoint=0' || fail "not stopped: $(cat "$work/stop4.txt")"
  note "checkpoints seen while start pending: $cps"
  wait_no_service_process
}

scenario_novarnok() {
  rm -f "$app_dir/varnok.dll"
  write_settings 7001
  install_service
  w sc start tovrikservice >/dev/null
  wait_stopped
  expect_event err "Ошибка при запуске службы: varnok api not loaded"
  if grep -a 'trace:eventlog' "$events" | grep -qiF "$(traced 'Служба запущена')"; then
    fail "success reported for a failed start"
  fi
  wait_no_service_process
  # The failure reaches the service manager too, with the code of the entry.
  w sc query tovrikservice | tr -d '\r' >"$work/query.txt"
  grep -qE 'WIN32_EXIT_CODE +: +1066 ' "$work/query.txt" || fail "sc query after a failed start: $(cat "$work/query.txt")"
  grep -qE 'SERVICE_EXIT_CODE +: +1 ' "$work/query.txt" || fail "sc query after a failed start: $(cat "$work/query.txt")"
  note "without varnok.dll the start fails with its error entry"
}

scenario_bare() {
  write_settings 7001
  local start end
  start=$(date +%s)
  timeout 60 env WINEDEBUG=-all,+eventlog "$loader" "$app_win\\tovriksvc.exe" </dev/null 2>>"$events"
  [ $? -eq 124 ] && fail "bare run did not end"
  end=$(date +%s)
  grep -a 'err:eventlog' "$events" | grep -q . || fail "no error entry for the bare run"
  note "bare run ended after $((end - start)) s with its error entry"
}

scenario_repeat() {
  cp "$varnok_dll" "$app_dir/varnok.dll"
  write_settings 7001 7002
  install_service
  local n
  for n in $(seq 1 20); do
    echo "-- round $n"
    sc_start
    wait_running
    w sc stop tovrikservice >/dev/null
    wait_stopped
    wait_no_service_process
  done
  [ "$(count_in "$log_file" '  Запуск службы')" = 20 ] || fail "not 20 starts in the log"
  [ "$(count_in "$log_file" '  Остановка службы')" = 20 ] || fail "not 20 stops in the log"
  [ "$(count_in "$log_file" "Service Destroy")" -ge 20 ] || fail "not 20 ends in the log"
  [ "$(grep -ac '^varnok_api_init ' "$trace_file")" = 40 ] || fail "not 40 links started"
  [ "$(grep -ac '^varnok_api_deinit ' "$trace_file")" = 40 ] || fail "not 40 links released"
  note "20 starts and stops, every link released"
}

# The configuring program finds the installed service's file (its folder holds
# a blank) and a register it adds comes up at the next start.
scenario_cfg() {
  cp "$varnok_dll" "$app_dir/varnok.dll"
  cp "$cfg_exe" "$work/tovrikcfg.exe"
  write_settings 7001
  install_service
  local where
  where="$(w "$work/tovrikcfg.exe" where | tr -d '\r')"
  [ "$where" = "$app_win\\tovriksvc.ini" ] || fail "where printed \"$where\""
  note "where: $where"
  sc_start
  wait_running
  w "$work/tovrikcfg.exe" add-auto --com 5 >"$work/cfg.txt" || fail "add-auto failed: $(cat "$work/cfg.txt")"
  grep -qF 'COM5 TCPPort=7777 TCPPortKKT=7778 SocksPort=1080 IP=192.168.1.1 IPKKT=192.168.1.2 DNS=8.8.8.8' \
    "$work/cfg.txt" || fail "add-auto printed: $(cat "$work/cfg.txt")"
  w sc stop tovrikservice >/dev/null
  wait_stopped
  wait_no_service_process
  sc_start
  wait_running
  local doc='{"handle_signals":false,"resender":{"host":"localhost","port":7777,"remote_port":7778,"socks_port":1080},"transport":{"type":"serial","path":"COM5"},"ppp":{"our_ip":"192.168.1.2","peer_ip":"192.168.1.1","peer_dns":"8.8.8.8"}}'
  grep -aF "doc=$doc" "$trace_file" | grep -qa '^varnok_api_init ' || fail "COM5 not started: $(cat "$trace_file")"
  expect_netsh add 7777
  w sc stop tovrikservice >/dev/null
  wait_stopped
  wait_no_service_process
  note "add-auto --com 5 and a restart bring up COM5"
}

# ---- Look-alike characters: a register's text reaches the library with the
# code page's default character where the code page lacks a character.

# The ANSI code page the service runs under, told by the bytes of its start
# banner in the log: 1251 writes the Cyrillic, 1252 question marks.
service_code_page() {
  if grep -qaF "$(printf '  Запуск службы' | iconv -f UTF-8 -t CP1251)" "$log_file"; then
    echo 1251
  elif grep -qaF '  ?????? ??????' "$log_file"; then
    echo 1252
  else
    echo unknown
  fi
}

scenario_lookalike() {
  cp "$varnok_dll" "$app_dir/varnok.dll"
  # Full-width quotation marks would close the DNS string and add a transport
  # to COM9 if they became '"'; full-width reverse solidi would become '\'.
  local dns='8.8.8.8α＼＼＂},＂transport＂:{＂type＂:＂serial＂,＂path＂:＂COM9'
  printf '\xEF\xBB\xBF[settings]\r\nLog=1\r\n[COM3]\r\nTCPPort=7001\r\nTCPPortKKT=7101\r\nSocksPort=7201\r\nIP=10.1.3.1\r\nIPKKT=10.1.3.2\r\nDNS=%s\r\n' \
    "$dns" >"$app_dir/tovriksvc.ini"
  install_service
  sc_start
  wait_running
  local cp expected
  cp="$(service_code_page)"
  case "$cp" in
    1251 | 1252) ;;
    *) fail "the service ran under neither code page 1251 nor 1252: $(head -c 2000 "$log_file")" ;;
  esac
  expected='{"handle_signals":false,"resender":{"host":"localhost","port":7001,"remote_port":7101,"socks_port":7201},"transport":{"type":"serial","path":"COM3"},"ppp":{"our_ip":"10.1.3.2","peer_ip":"10.1.3.1","peer_dns":"8.8.8.8????},?transport?:{?type?:?serial?,?path?:?COM9"}}'
  grep -a '^varnok_api_init ' "$trace_file" | grep -qaF " doc=$expected" ||
    fail "code page $cp: the library did not get the document with '?': $(cat "$trace_file")"
  grep -a '^varnok_api_init ' "$trace_file" | grep -qa ' result=null' && fail "the library refused the document"
  # The log's line of the register's DNS, in the same code page.
  has_line "$log_file" 'DNS = 8.8.8.8????},?transport?:{?type?:?serial?,?path?:?COM9' ||
    fail "the log lacks the DNS with '?'"
  w sc stop tovrikservice >/dev/null
  wait_stopped
  wait_no_service_process
  note "code page $cp: the look-alikes reached the library as '?'"
}

# ---- Firewall rules: a start after a run that ended without its stop leaves
# one rule per name, not two.

# The rules that the recorded netsh calls leave, as "name count" lines: a
# delete removes every rule of its name, an add adds one more, as netsh does.
netsh_rules() {
  tr -d '\r' <"$netsh_calls" 2>/dev/null | awk '
    { name = ""; for (i = 1; i <= NF; i++) if ($i ~ /^name=/) name = substr($i, 6) }
    name == "" { next }
    / delete rule / { n[name] = 0 }
    / add rule / { n[name]++ }
    END { for (k in n) print k, n[k] }' | sort
}
# wait_netsh_calls VERB COUNT PORT... : waits until every rule of the ports has COUNT calls of VERB.
wait_netsh_calls() {
  local verb="$1" count="$2" i p dir short
  shift 2
  for i in $(seq 1 100); do
    short=""
    for p in "$@"; do
      for dir in IN OUT; do
        [ "$(tr -d '\r' <"$netsh_calls" 2>/dev/null | grep -c " $verb rule name=tovrikservice_${p}_${dir}\( \|\$\)")" -ge "$count" ] ||
          short="$short $verb-$p-$dir"
      done
    done
    [ -z "$short" ] && return 0
    sleep 0.1
  done
  fail "fewer than $count netsh calls for:$short; calls: $(cat "$netsh_calls" 2>/dev/null)"
}

scenario_firewall() {
  cp "$varnok_dll" "$app_dir/varnok.dll"
  write_settings 7001 7002
  install_service
  sc_start
  wait_running
  wait_netsh_calls add 1 7001 7002
  # The service ends without its stop, as at a shutdown or a crash.
  local pids
  pids="$(service_pids)"
  [ -n "$pids" ] || fail "no service process to end"
  kill -9 $pids
  wait_no_service_process
  [ "$(count_in "$log_file" '  Остановка службы')" = 0 ] || fail "the stop handler ran"
  note "service process ended without a stop; rules left: $(netsh_rules | tr '\n' ' ')"

  # Wine's service manager may still report the dead process as running; a
  # start finds it gone and starts a new one.
  sc_start
  wait_netsh_calls add 2 7001 7002
  wait_running
  local rules want
  rules="$(netsh_rules)"
  want="$(printf 'tovrikservice_%s 1\n' 7001_IN 7001_OUT 7002_IN 7002_OUT)"
  [ "$rules" = "$want" ] || fail "after the second start the rules are:
$rules
calls:
$(cat "$netsh_calls")"
  note "second start: one rule per name"

  w sc stop tovrikservice >/dev/null
  wait_stopped
  wait_no_service_process
  wait_netsh_calls delete 3 7001 7002
  rules="$(netsh_rules)"
  want="$(printf 'tovrikservice_%s 0\n' 7001_IN 7001_OUT 7002_IN 7002_OUT)"
  [ "$rules" = "$want" ] || fail "after the stop the rules are: $rules"
  note "stop: no rule left"

  # The service remembers the rules it added: a start deletes those that no
  # register claims any more, even when the run that added them ended without
  # its stop.
  sc_start
  wait_running
  wait_rules tovrikservice_7001_IN tovrikservice_7001_OUT tovrikservice_7002_IN tovrikservice_7002_OUT
  kill_service
  write_settings 7003 7002
  sc_start
  wait_running
  wait_rules tovrikservice_7003_IN tovrikservice_7003_OUT tovrikservice_7002_IN tovrikservice_7002_OUT
  w sc stop tovrikservice >/dev/null
  wait_stopped
  wait_no_service_process
  wait_rules
  note "crash, TCPPort changed, start, stop: no rule left"

  # A start that fails deletes what it added.
  mv "$app_dir/varnok.dll" "$work/varnok.dll"
  w sc start tovrikservice >/dev/null
  wait_stopped
  wait_no_service_process
  has_line "$netsh_calls" "add rule name=tovrikservice_7003_IN" || fail "the failed start added no rule"
  wait_rules
  note "failed start without varnok.dll: no rule left"

  # /uninstall after a crash deletes the rules the dead service left. A service
  # the installer package put in this folder is the package's to remove: then
  # /uninstall changes nothing, and says so even under /silent.
  mv "$work/varnok.dll" "$app_dir/varnok.dll"
  sc_start
  wait_running
  wait_rules tovrikservice_7003_IN tovrikservice_7003_OUT tovrikservice_7002_IN tovrikservice_7002_OUT
  kill_service
  # Wine's service manager misses the end of a service process and reports it
  # running for good, so /uninstall could not stop it; Windows' sees it end.
  # A new server starts the service manager afresh, with the service left
  # stopped as Windows would have it.
  w reg add 'HKLM\SYSTEM\CurrentControlSet\Services\tovrikservice' /v Start /t REG_DWORD /d 3 /f >/dev/null ||
    fail "the service's start type could not be set"
  wine_prefix_down "$prefix"
  e2e_server_start -all,+eventlog
  package_value add /v InstallDir /t REG_SZ /d "$app_win\\" /f
  package_value_written=1
  if svc /uninstall /silent; then fail "/uninstall of the package's service reported success"; fi
  sc_exists || fail "a refused /uninstall removed the service"
  wait_rules tovrikservice_7003_IN tovrikservice_7003_OUT tovrikservice_7002_IN tovrikservice_7002_OUT
  note "the package's service: /uninstall refused, service and rules left"
  package_value delete /f
  package_value_written=
  uninstall_service || fail "uninstall after a crash failed"
  if sc_exists; then fail "service still there after uninstall"; fi
  wait_rules
  note "/uninstall after a crash: no rule left"
}

# Ends the service process without its stop, as a crash does.
kill_service() {
  local pids
  pids="$(service_pids)"
  [ -n "$pids" ] || fail "no service process to end"
  kill -9 $pids
  wait_no_service_process
}

# wait_rules NAME... : waits until the stand-in holds exactly these rules, one
# of each (no rule at all when no name is given).
wait_rules() {
  local want got i
  want="$(printf '%s\n' "$@" | sort)"
  for i in $(seq 1 100); do
    got="$(tr -d '\r' <"$netsh_rules_file" 2>/dev/null | sort)"
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  fail "the rules are:
$got
instead of:
$want"
}

# package_value VERB ARG...: reg VERB on the package's key, in the registry
# view the service reads (a 32-bit service reads the 32-bit view).
package_value() {
  local verb="$1" view=/reg:64
  shift
  [ "$arch" = x86_64 ] || view=/reg:32
  w reg "$verb" 'HKLM\SOFTWARE\Velmora\Tovrik' "$@" "$view" >/dev/null || fail "reg $verb on the package's key failed"
}

# ---- A stop always ends: the library hangs in the run of the first of two
# registers, ignoring its stop (hung), or in its stop itself, which then never
# takes effect (hung_stop). The stop gives that link up after 30 s and goes on
# with the other register and the firewall deletes.
scenario_hung() { hung_link run; }
scenario_hung_stop() { hung_link stop; }
hung_link() {  # ENTRY: COM3's call that never returns, run or stop
  local entry="$1"
  cp "$varnok_dll" "$app_dir/varnok.dll"
  printf '[COM3]\r\n%s = hang\r\n' "$entry" >"$app_dir/varnok_sim.ctl"
  write_settings 7001 7002
  install_service
  sc_start
  wait_running
  # A hung run says so when it begins; a run that blocks, only its context.
  local i ready='^varnok_api_run .*note=hang'
  [ "$entry" = stop ] && ready='^varnok_api_init .*"path":"COM3"'
  for i in $(seq 1 100); do
    grep -qa "$ready" "$trace_file" 2>/dev/null && break
    sleep 0.1
  done
  grep -qa "$ready" "$trace_file" || fail "the link of COM3 is not under way: $(cat "$trace_file")"
  local start took
  start=$(date +%s)
  w sc stop tovrikservice >/dev/null
  client wait tovrikservice 1 45000 >"$work/wait.txt" ||
    fail "no stopped within 45 s of the stop: $(tail -3 "$work/wait.txt")"
  took=$(($(date +%s) - start))
  [ "$took" -ge 29 ] || fail "stopped after $took s, before the limit"
  wait_no_service_process
  note "stopped $took s after sc stop; the process ended"
  wait_netsh_calls delete 2 7001 7002
  expect_event err "Связь с кассой на COM3 не остановилась за 30 с и оставлена"
  has_line "$log_file" "TPPPServiceV2 PPPService on COM3 did not stop within 30 s and is abandoned" ||
    fail "the log does not name COM3"
  local com3 com4
  com3="$(grep -a '^varnok_api_init .*"path":"COM3"' "$trace_file" | sed 's/.* result=\([0-9]*\).*/\1/')"
  com4="$(grep -a '^varnok_api_init .*"path":"COM4"' "$trace_file" | sed 's/.* result=\([0-9]*\).*/\1/')"
  grep -qa "^varnok_api_deinit .* ctx=$com4 " "$trace_file" || fail "COM4's context not released: $(cat "$trace_file")"
  grep -qa "^varnok_api_deinit .* ctx=$com3 " "$trace_file" && fail "COM3's context released under its hung $entry"
  grep -qa "^varnok_api_$entry .* ctx=$com3 .*note=hang" "$trace_file" || fail "COM3's $entry did not hang: $(cat "$trace_file")"
  rm -f "$app_dir/varnok_sim.ctl"
  note "COM3 abandoned and named in the event log and the log; COM4 stopped; every delete ran"
}

# ---- Links that heal themselves, without a restart of the service.
# COM3 is switched on 40 s after the start; COM4's port goes away for 15 s
# while its link runs; COM5 stays away, so the stop comes during its back-off.
# The markers are not named after the ports: "COM3.anything" is the device.
# init_ok COM: the lines of the inits of COM that made a context.
init_ok() { grep -a '^varnok_api_init ' "$trace_file" 2>/dev/null | grep -aF "\"path\":\"$1\"" | grep -av 'result=null'; }
# wait_init_ok COM COUNT SECONDS: until COM has made COUNT contexts.
wait_init_ok() {
  local i
  for i in $(seq 1 $(($3 * 2))); do
    [ "$(init_ok "$1" | wc -l)" -ge "$2" ] && return 0
    sleep 0.5
  done
  fail "$1 made no context $2 within $3 s: $(tail -20 "$trace_file")"
}
scenario_heal() {
  cp "$varnok_dll" "$app_dir/varnok.dll"
  printf '[COM3]\r\nabsent_while = reg3.away\r\n[COM4]\r\nabsent_while = reg4.away\r\ndead_code = -9\r\n[COM5]\r\ninit = refuse\r\n' \
    >"$app_dir/varnok_sim.ctl"
  : >"$app_dir/reg3.away"
  write_settings 7001 7002 7003
  install_service
  sc_start
  wait_running
  local started on took
  started=$(date +%s)
  wait_init_ok COM4 1 30
  local left=$((40 - ($(date +%s) - started)))
  [ "$left" -gt 0 ] && sleep "$left"
  rm -f "$app_dir/reg3.away"
  on=$(date +%s)
  wait_init_ok COM3 1 90
  took=$(($(date +%s) - on))
  [ "$took" -le 65 ] || fail "COM3 ran $took s after it was switched on"
  note "COM3 switched on 40 s after the start: its link ran $took s later"
  # Wine's trace cuts long texts short: the start of each is matched.
  expect_event warn "Связь с кассой на COM3 не работает 30 с: библиотека не приняла"
  expect_event trace "Связь с кассой на COM3 снова работает"

  local first
  first="$(init_ok COM4 | head -1 | sed 's/.* result=\([0-9]*\).*/\1/')"
  : >"$app_dir/reg4.away"
  sleep 15
  rm -f "$app_dir/reg4.away"
  on=$(date +%s)
  wait_init_ok COM4 2 120
  took=$(($(date +%s) - on))
  [ "$(grep -ac "^varnok_api_deinit .* ctx=$first " "$trace_file")" = 1 ] ||
    fail "COM4's dead context $first not released once: $(tail -20 "$trace_file")"
  has_line "$log_file" "varnok run error -9" || fail "the log lacks COM4's run error"
  note "COM4's port away for 15 s: a new context $took s after it was back, the dead one released once"
  expect_event warn "Связь с кассой на COM4 не работает 30 с: библиотека возвращает ошибку -9"
  expect_event trace "Связь с кассой на COM4 снова работает"
  local com
  for com in COM3 COM4 COM5; do
    [ "$(grep -a 'warn:eventlog' "$events" | grep -cF "$(traced "на $com ")")" = 1 ] ||
      fail "not one warning for the outage of $com: $(grep -a 'warn:eventlog' "$events")"
  done
  note "each outage told once in the event log, and its end"

  grep -qa 'TPPPServiceV2 COM5: next try in' "$log_file" || fail "COM5 is not waiting to retry"
  # status needs no log: deleted, it still tells every register from the state file.
  cp "$cfg_exe" "$work/tovrikcfg.exe"
  rm -f "$log_file"
  # The state file follows within a second.
  local i
  for i in $(seq 1 20); do
    cfg_status --json
    [ "$(grep -oF '"Up":true,"State":"running"' "$work/status.txt" | wc -l)" = 2 ] && break
    sleep 0.5
  done
  [ "$status_rc" = 1 ] || fail "status exited $status_rc with COM5 down: $(cat "$work/status.txt")"
  [ "$(grep -oF '"Up":true,"State":"running"' "$work/status.txt" | wc -l)" = 2 ] || fail "status --json: $(cat "$work/status.txt")"
  grep -qF '"State":"waiting to retry"' "$work/status.txt" || fail "status --json: $(cat "$work/status.txt")"
  note "the log deleted: status tells COM3 and COM4 running, COM5 waiting to retry (exit 1)"
  local start
  start=$(date +%s)
  w sc stop tovrikservice >/dev/null
  client wait tovrikservice 1 15000 >"$work/wait.txt" || fail "no stopped within 15 s of the stop"
  took=$(($(date +%s) - start))
  wait_no_service_process
  rm -f "$app_dir/varnok_sim.ctl"
  note "stopped $took s after sc stop, COM5 in its back-off"
}

# ---- A firewall that comes up after the service, as at boot: every add fails
# while it is down and is tried again with the back-off, and every rule is in
# place within a minute of it coming up. The log is off, so tovrikcfg status
# tells the registers from the service's state file alone.
state_file="$app_dir/tovriksvc.state"
cfg_status() {  # [--json]: output into $work/status.txt, exit status into $status_rc
  w "$work/tovrikcfg.exe" status "$@" | tr -d '\r' >"$work/status.txt"
  status_rc=${PIPESTATUS[0]}
}
scenario_firewall_down() {
  cp "$varnok_dll" "$app_dir/varnok.dll"
  cp "$cfg_exe" "$work/tovrikcfg.exe"
  write_settings 7001 7002
  sed -i 's/^Log=1/Log=0/' "$app_dir/tovriksvc.ini"
  : >"$sys_dir/netsh-down"
  install_service
  rm -f "$log_file"
  sc_start
  wait_running
  local started i up took
  started=$(date +%s)
  wait_netsh_calls add 1 7001 7002
  for i in $(seq 1 40); do
    grep -qa 'Rules=failed' "$state_file" 2>/dev/null && break
    sleep 0.5
  done
  grep -qa 'Rules=failed' "$state_file" 2>/dev/null || fail "the state file does not tell the failed rules: $(cat "$state_file" 2>&1)"
  cfg_status --json
  [ "$status_rc" = 1 ] || fail "status exited $status_rc while the firewall was down: $(cat "$work/status.txt")"
  grep -qF '"Rules":"failed"' "$work/status.txt" || fail "status does not tell the failed rules: $(cat "$work/status.txt")"
  note "firewall down: the adds fail, the state file and status say so (exit 1)"
  local left=$((10 - ($(date +%s) - started)))
  [ "$left" -gt 0 ] && sleep "$left"
  rm -f "$sys_dir/netsh-down"
  up=$(date +%s)
  for i in $(seq 1 130); do
    [ "$(tr -d '\r' 2>/dev/null <"$netsh_rules_file" | sort | tr '\n' ' ')" = \
      "tovrikservice_7001_IN tovrikservice_7001_OUT tovrikservice_7002_IN tovrikservice_7002_OUT " ] && break
    sleep 0.5
  done
  took=$(($(date +%s) - up))
  wait_rules tovrikservice_7001_IN tovrikservice_7001_OUT tovrikservice_7002_IN tovrikservice_7002_OUT
  [ "$took" -le 60 ] || fail "the rules were in place $took s after the firewall came up"
  note "firewall up 10 s after the start: every rule in place $took s later"
  for i in $(seq 1 20); do
    [ "$(grep -ac 'Rules=in place' "$state_file" 2>/dev/null)" = 2 ] && break
    sleep 0.5
  done
  [ "$(grep -ac 'Rules=in place' "$state_file")" = 2 ] || fail "the state file: $(cat "$state_file")"
  [ ! -e "$log_file" ] || fail "a log was written with Log=0"
  cfg_status --json
  [ "$status_rc" = 0 ] || fail "status exited $status_rc with every register up: $(cat "$work/status.txt")"
  grep -qF '"Up":true' "$work/status.txt" || fail "status --json: $(cat "$work/status.txt")"
  [ "$(grep -oF '"Up":true,"State":"running"' "$work/status.txt" | wc -l)" = 2 ] || fail "status --json: $(cat "$work/status.txt")"
  cfg_status
  grep -qF 'Итог: служба работает, все устройства запущены' "$work/status.txt" || fail "status: $(cat "$work/status.txt")"
  note "status with Log=0: both registers running with their rules, exit 0"
  # Down for 10 s only: no outage to tell.
  grep -a 'warn:eventlog' "$events" | grep -qF "$(traced 'на COM3 ')" && fail "a 10 s firewall outage was told"
  w sc stop tovrikservice >/dev/null
  wait_stopped
  wait_no_service_process
  wait_rules
  [ ! -e "$state_file" ] || fail "the state file outlived the stop: $(cat "$state_file")"
  note "stop: no rule left, the state file gone"
}

# ---- The parameters-changed control: registers added, removed and changed
# while the others keep their links (the same context, never released).
# write_registers COM:PORT... : Log on, one register per pair.
write_registers() {
  local pair
  {
    printf '[settings]\r\nLog=1\r\n'
    for pair in "$@"; do
      local com="${pair%%:*}" p="${pair##*:}"
      register_section "$com" "$p"
    done
  } >"$app_dir/tovriksvc.ini"
}
# context_of COM: the context of COM's last accepted init.
context_of() { init_ok "$1" | tail -1 | sed 's/.* result=\([0-9]*\).*/\1/'; }
# wait_applied N: waits for the N-th "Settings applied" line of the log.
wait_applied() {
  local i
  for i in $(seq 1 60); do
    [ "$(count_in "$log_file" 'Settings applied: ')" -ge "$1" ] && return 0
    sleep 0.5
  done
  fail "no reload applied: $(tail -20 "$log_file")"
}
reload_and_wait() {  # N: sends the control, then wait_applied N
  client control tovrikservice 6 >/dev/null || fail "the control was not accepted"
  wait_applied "$1"
}
# state_section COM: that register's section of the state file, CRs dropped.
state_section() {
  tr -d '\r' <"$app_dir/tovriksvc.state" 2>/dev/null | awk -v h="[$1]" '/^\[/ { s = ($0 == h) } s'
}
rules_now() { tr -d '\r' 2>/dev/null <"$netsh_rules_file" | sort | tr '\n' ' '; }
scenario_reload() {
  cp "$varnok_dll" "$app_dir/varnok.dll"
  # 16 registers, COM3 to COM18 on ports 7001 to 7016.
  local regs=() c
  for c in $(seq 3 18); do regs+=("$c:$((6998 + c))"); done
  write_registers "${regs[@]}"
  install_service
  sc_start
  wait_running
  wait_init_ok COM18 1 60
  local com3 com4 com5 took start kept
  com3="$(context_of COM3)" com4="$(context_of COM4)" com5="$(context_of COM5)"

  # COM4 removed, COM19 added.
  regs=("3:7001")
  for c in $(seq 5 19); do regs+=("$c:$((6998 + c))"); done
  write_registers "${regs[@]}"
  reload_and_wait 1
  wait_init_ok COM19 1 30
  grep -aF "Settings applied: 1 added, 0 changed, 1 removed, 15 kept running" "$log_file" >/dev/null ||
    fail "the reload: $(grep -a 'Settings applied' "$log_file")"
  [ "$(grep -ac "^varnok_api_deinit .* ctx=$com4 " "$trace_file")" = 1 ] || fail "COM4's context not released once"
  wait_rules $(for c in 3 $(seq 5 19); do printf 'tovrikservice_%d_IN tovrikservice_%d_OUT ' $((6998 + c)) $((6998 + c)); done)
  note "COM4 removed and COM19 added; its rules and COM4's follow"

  # One change in a file of 16: only COM5 restarts, on its new port.
  local lines_before
  lines_before="$(wc -l <"$trace_file")"
  regs=("3:7001" "5:7103")
  for c in $(seq 6 19); do regs+=("$c:$((6998 + c))"); done
  write_registers "${regs[@]}"
  start=$(date +%s%N)
  client control tovrikservice 6 >/dev/null || fail "the control was not accepted"
  wait_init_ok COM5 2 30
  took=$((($(date +%s%N) - start) / 1000000))
  wait_applied 2
  grep -aF "Settings applied: 0 added, 1 changed, 0 removed, 15 kept running" "$log_file" >/dev/null ||
    fail "the reload: $(grep -a 'Settings applied' "$log_file")"
  [ "$(grep -ac "^varnok_api_deinit .* ctx=$com5 " "$trace_file")" = 1 ] || fail "COM5's old context not released once"
  init_ok COM5 | tail -1 | grep -qF '"port":7103' || fail "COM5 not started on its new port: $(init_ok COM5)"
  # The other 15 links saw no call at all: every trace line since is COM5's.
  kept="$(tail -n +"$((lines_before + 1))" "$trace_file" | grep -av "ctx=$com5 " | grep -avF '"path":"COM5"' | grep -ac '^varnok_api_')"
  [ "$kept" = 0 ] || fail "the other links saw $kept calls: $(tail -n +"$((lines_before + 1))" "$trace_file")"
  for c in "$com3"; do
    grep -qa "^varnok_api_\(stop\|deinit\) .* ctx=$c " "$trace_file" && fail "context $c of a kept register was touched"
  done
  wait_rules $(for c in 3 $(seq 6 19); do printf 'tovrikservice_%d_IN tovrikservice_%d_OUT ' $((6998 + c)) $((6998 + c)); done) \
    tovrikservice_7103_IN tovrikservice_7103_OUT
  note "16 registers, COM5's TCPPort changed: its new context $took ms after the control, the other 15 saw no call, its rules moved"

  # A file that cannot be read (a folder in its place) changes nothing.
  local calls before i
  before="$(wc -l <"$trace_file")"
  calls="$(wc -l <"$netsh_calls")"
  mv "$app_dir/tovriksvc.ini" "$work/tovriksvc.ini"
  mkdir "$app_dir/tovriksvc.ini"
  client control tovrikservice 6 >/dev/null || fail "the control was not accepted"
  for i in $(seq 1 40); do
    grep -a 'warn:eventlog' "$events" | grep -qF "$(traced 'Настройки не применены')" && break
    sleep 0.5
  done
  expect_event warn "Настройки не применены"
  rmdir "$app_dir/tovriksvc.ini"
  mv "$work/tovriksvc.ini" "$app_dir/tovriksvc.ini"
  [ "$(wc -l <"$trace_file")" = "$before" ] || fail "a link was touched: $(tail -5 "$trace_file")"
  [ "$(wc -l <"$netsh_calls")" = "$calls" ] || fail "a rule was touched: $(tail -5 "$netsh_calls")"
  client query tovrikservice | grep -q 'state=4' || fail "the service is not running"
  note "an unreadable file: nothing changed, a warning in the event log, the service runs on"

  # A file gone (an editor's delete and rename) changes nothing either.
  before="$(wc -l <"$trace_file")"
  calls="$(wc -l <"$netsh_calls")"
  mv "$app_dir/tovriksvc.ini" "$work/tovriksvc.ini"
  client control tovrikservice 6 >/dev/null || fail "the control was not accepted"
  for i in $(seq 1 40); do
    [ "$(grep -a 'warn:eventlog' "$events" | grep -cF "$(traced 'Настройки не применены')")" -ge 2 ] && break
    sleep 0.5
  done
  [ "$(grep -a 'warn:eventlog' "$events" | grep -cF "$(traced 'Настройки не применены')")" -ge 2 ] ||
    fail "no warning for the missing file"
  mv "$work/tovriksvc.ini" "$app_dir/tovriksvc.ini"
  [ "$(wc -l <"$trace_file")" = "$before" ] || fail "a link was touched: $(tail -5 "$trace_file")"
  [ "$(wc -l <"$netsh_calls")" = "$calls" ] || fail "a rule was touched: $(tail -5 "$netsh_calls")"
  note "a missing file: nothing changed, a warning in the event log"

  # COM6's DNS changed, its port kept: restarted, and its rules still in place.
  awk '/^\[/ { s = ($0 ~ /^\[COM6\]/) } s && /^DNS=/ { print "DNS=1.1.1.1\r"; next } { print }' \
    "$app_dir/tovriksvc.ini" >"$work/tovriksvc.ini"
  cp "$work/tovriksvc.ini" "$app_dir/tovriksvc.ini"
  reload_and_wait 3
  wait_init_ok COM6 2 30
  for i in $(seq 1 40); do
    state_section COM6 | grep -qa 'Rules=in place' && state_section COM6 | grep -qa 'DNS=1.1.1.1' && break
    sleep 0.5
  done
  state_section COM6 | grep -qa 'DNS=1.1.1.1' || fail "COM6's record after a DNS change: $(state_section COM6)"
  state_section COM6 | grep -qa 'Rules=in place' || fail "COM6's rules after a DNS change: $(state_section COM6)"
  note "COM6's DNS changed, its port kept: restarted, its rules told in place"

  # tovrikcfg applies its own changes to the running service.
  cp "$cfg_exe" "$work/tovrikcfg.exe"
  w "$work/tovrikcfg.exe" add-auto --com 20 | tr -d '\r' >"$work/cfg.txt" || fail "add-auto failed: $(cat "$work/cfg.txt")"
  grep -qF 'Изменения применены к работающей службе' "$work/cfg.txt" || fail "add-auto printed: $(cat "$work/cfg.txt")"
  wait_applied 4
  wait_init_ok COM20 1 30
  grep -aF "Settings applied: 1 added, 0 changed, 0 removed, 16 kept running" "$log_file" >/dev/null ||
    fail "the reload: $(grep -a 'Settings applied' "$log_file")"
  local com20
  com20="$(context_of COM20)"
  w "$work/tovrikcfg.exe" remove --com 20 | tr -d '\r' >"$work/cfg.txt" || fail "remove failed: $(cat "$work/cfg.txt")"
  grep -qF 'Изменения применены к работающей службе' "$work/cfg.txt" || fail "remove printed: $(cat "$work/cfg.txt")"
  wait_applied 5
  [ "$(grep -ac "^varnok_api_deinit .* ctx=$com20 " "$trace_file")" = 1 ] || fail "COM20's context not released once"
  note "tovrikcfg add-auto --com 20 and remove --com 20 applied to the running service without a restart"

  w sc stop tovrikservice >/dev/null
  wait_stopped
  wait_no_service_process
  wait_rules
  note "stop: no rule left"
}

# ---- A quick restart keeps the rules: the stop's deletes take 4 s each, and
# a start right after the stop must not lose its rules to them.
scenario_restart() {
  cp "$varnok_dll" "$app_dir/varnok.dll"
  write_settings 7001 7002
  install_service
  sc_start
  wait_running
  wait_netsh_calls add 1 7001 7002
  printf '4000 4\r\n' >"$netsh_slow"
  w sc stop tovrikservice >/dev/null
  wait_stopped
  wait_no_service_process
  sc_start
  wait_running
  # Settled: the start's adds and every delete of the stop are done.
  wait_netsh_calls add 2 7001 7002
  wait_netsh_calls delete 3 7001 7002
  local rules want
  rules="$(tr -d '\r' <"$netsh_rules_file" | sort)"
  want="$(printf 'tovrikservice_%s\n' 7001_IN 7001_OUT 7002_IN 7002_OUT)"
  [ "$rules" = "$want" ] || fail "after the restart the rules are:
$rules
calls:
$(cat "$netsh_calls")"
  w sc stop tovrikservice >/dev/null
  wait_stopped
  wait_no_service_process
  [ -z "$(tr -d '\r' <"$netsh_rules_file")" ] || fail "rules left after the stop: $(cat "$netsh_rules_file")"
  note "stop then start at once: every register has its two rules; none after the last stop"
}

"scenario_$scenario"
echo "PASS: $scenario"
