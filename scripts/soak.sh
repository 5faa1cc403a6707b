#!/bin/bash
# Soak run: the service under Wine with many registers on the simulated network
# library, faults drawn from a seed (refused inits, slow inits, run errors, one
# hung library, a port away for a while, a register switched on late, the
# firewall down at the start, a register's TCPPort and then its DNS changed
# and applied with tovrikcfg apply), and rounds of start, pause, continue, stop
# and kill -9. After every reload it checks that the register runs again on its
# new values and tovrikcfg status says so. After every round it checks that a
# register whose port came back
# runs again and that the rules are in place once the firewall runs, each
# within its time; that every context was released once (a hung one never);
# that the stop ended within its limit and took the state file with it; that
# no firewall rule is left after a stop and exactly one per name after a start;
# that the log stays within its bound; that every start banner in the log has
# its stop lines (a killed round excepted); and that the service process's
# memory, threads and handles do not grow from round to round. It stops at the
# first failed check with the round, the check and the evidence, and prints
# figures at the end. The same seed gives the same faults and rounds.
#   scripts/soak.sh [--minutes M] [--rounds N] [--seed S] [--registers N] [--no-hang]
#                   [--build DIR] [--arch i686|x86_64] [--plan N]
#   --minutes M     start no round after M minutes from the script's start (default 30)
#   --rounds N      run at most N rounds (default: no limit)
#   --seed S        the seed of faults and rounds (default: from the clock, printed)
#   --registers N   registers on the simulator (default 16)
#   --no-hang       no register whose run never returns
#   --build DIR     a configured Windows build tree (default build/<preset>, the
#                   preset chosen as scripts/test.sh does); missing targets are built
#   --arch A        the Wine loader for DIR's programs (default: from the preset)
#   --plan N        print the plans of rounds 1 to N for the seed and exit (no Wine)
# Its Wine prefix is DIR/soak-wineprefix; every Wine process and server it
# starts is ended on every exit, and the service is uninstalled.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/tests/e2e/lib/e2e.sh"
. "$root/scripts/lib/deps.sh"
. "$root/scripts/lib/soak.sh"

minutes=30 max_rounds=0 seed="" registers=16 hang=1 build="" arch="" plan_only=0
usage() { sed -n '/^#   scripts\/soak.sh/,/^# starts is ended/p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes="$2"; shift 2 ;;
    --rounds) max_rounds="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --registers) registers="$2"; shift 2 ;;
    --no-hang) hang=0; shift ;;
    --build) build="$2"; shift 2 ;;
    --arch) arch="$2"; shift 2 ;;
    --plan) plan_only="$2"; shift 2 ;;
    *) usage ;;
  esac
done
case "$minutes$max_rounds$registers$plan_only" in *[!0-9.]*) usage ;; esac
[ "$registers" -ge 1 ] && [ "$registers" -le 200 ] || usage
[ -n "$seed" ] || seed=$(($(date +%s) % 100000))
case "$seed" in '' | *[!0-9]*) usage ;; esac
if [ "$plan_only" -gt 0 ]; then
  for ((r = 1; r <= plan_only; r++)); do
    soak_plan_round "$seed" "$r" "$registers" "$hang"
    echo "round $r: $plan_text"
  done
  exit 0
fi

t0=$EPOCHREALTIME
now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }
t0_ms=$(now_ms)
elapsed_s() { echo $((($(now_ms) - t0_ms) / 1000)); }

# ---- The build.
if [ -z "$build" ]; then
  preset="$(choose_windows_preset)"
  build="$root/build/$preset"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "== configuring preset $preset"
    (cd "$root" && cmake --preset "$preset" >/dev/null) || exit 1
  fi
fi
build="$(cd "$build" && pwd)" || exit 1
if [ -z "$arch" ]; then
  arch="$(sed -n 's/^TOVRIK_WIN_ARCH:[A-Z]*=//p' "$build/CMakeCache.txt")"
  # A tree configured before the bitness was cached: its compiler tells.
  if [ -z "$arch" ]; then
    if grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*x86_64-w64-mingw32' "$build/CMakeCache.txt"; then arch=x86_64; else arch=i686; fi
  fi
fi
if [ "$arch" = i686 ] && ! ia32_native; then
  echo "error: $build holds i686 programs and this kernel runs no 32-bit programs: use the x86_64 build (build/mingw64, the default here)" >&2
  exit 2
fi
svc_bin="$build/src/service/tovriksvc.exe"
sim_bin="$build/tests/sim/full/varnok.dll"
client_bin="$build/tests/e2e/svcclient.exe"
stat_bin="$build/tests/e2e/svcstat.exe"
netsh_bin="$build/tests/e2e/netsh_standin.exe"
cfg_bin="$build/tools/tovrikcfg.exe"
missing=()
for f in "$svc_bin" "$sim_bin" "$client_bin" "$stat_bin" "$netsh_bin" "$cfg_bin"; do [ -f "$f" ] || missing+=("$f"); done
if [ ${#missing[@]} -gt 0 ]; then
  echo "== building what the soak needs in $build"
  cmake --build "$build" -j 2 --target tovriksvc varnok_sim_full svcclient svcstat netsh_standin tovrikcfg >/dev/null ||
    exit 1
fi

# ---- Wine.
wine_env
export LC_ALL=C.UTF-8
prefix="$build/soak-wineprefix"
export WINEPREFIX="$prefix"
# The netsh stand-in, not Wine's own netsh; the service inherits this from services.exe.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;netsh.exe=n"
loader="$(wine_loader "$arch")"
server="$(wine_server)"
work="$build/soak"
app_win='C:\Program Files\Tovrik Soak'
app_dir="$prefix/drive_c/Program Files/Tovrik Soak"
if [ "$arch" = x86_64 ]; then sys_dir="$prefix/drive_c/windows/system32"; else sys_dir="$prefix/drive_c/windows/syswow64"; fi
netsh_calls="$sys_dir/netsh-calls.txt"
netsh_rules="$sys_dir/netsh-rules.txt"  # kept by the stand-in where it keeps one
netsh_down="$sys_dir/netsh-down"        # while it exists every netsh call fails
log_file="$app_dir/tovrikservice.log"
trace_file="$app_dir/varnok_sim.trace"
ctl_file="$app_dir/varnok_sim.ctl"
state_file="$app_dir/tovriksvc.state"
wine_err="$work/wine-stderr.txt"

w() { "$loader" "$@" </dev/null 2>>"$wine_err"; }
svc() { w "$app_win\\tovriksvc.exe" "$@"; }
# tovrikcfg finds the service's files through the service manager, as an administrator runs it.
cfg() { "$loader" "$work/tovrikcfg.exe" "$@" </dev/null 2>&1; }
installed=0

# service_ended_within SECONDS: 0 once the service process has ended.
service_ended_within() {
  local until=$(($(now_ms) + $1 * 1000))
  while [ -n "$(service_pids)" ]; do
    [ "$(now_ms)" -gt "$until" ] && return 1
    sleep 0.1
  done
  return 0
}

# faults_off: the firewall runs and every port is there.
faults_off() {
  rm -f "$netsh_down" "$app_dir"/soak-port-*.off
}

cleanup() {
  local rc=$? pids
  trap - EXIT INT TERM HUP
  # A stop's deletes while the firewall is down would leave the rules.
  faults_off
  if [ "$installed" = 1 ]; then
    if [ -n "$(service_pids)" ]; then
      client control tovrikservice 1 60000 >/dev/null 2>&1
      service_ended_within 10 || { pids="$(service_pids)"; [ -n "$pids" ] && kill -9 $pids; }
      service_ended_within 10
    fi
    # The prefix's boot may start the (automatic) service again just now; its
    # uninstall then waits for that start. Should it still fail, the service
    # manager's own delete leaves nothing registered.
    if ! svc /uninstall /silent >/dev/null 2>&1; then
      echo "warning: uninstall failed ($(w sc query tovrikservice 2>/dev/null | tr -s ' ' | grep -a STATE)); deleted with sc" >&2
      w sc stop tovrikservice >/dev/null 2>&1
      service_ended_within 30
      w sc delete tovrikservice >/dev/null 2>&1
    fi
    if w sc query tovrikservice >/dev/null 2>&1; then echo "warning: the service is still registered in $prefix" >&2; fi
  fi
  wine_prefix_down "$prefix"
  exit "$rc"
}
trap 'exit 130' INT TERM HUP

mkdir -p "$work"
: >"$wine_err"
echo "== soak: seed $seed, $registers registers, hung library $([ "$hang" = 1 ] && echo on || echo off)," \
  "$minutes min$([ "$max_rounds" -gt 0 ] && echo ", at most $max_rounds rounds")"
echo "== build $build ($arch), Wine prefix $prefix"
e2e_prefix_made "$loader" "$server"
wine_prefix_down "$prefix"
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
# services.exe starts with the first command: none of our pipes for it.
e2e_server_start
cp "$client_bin" "$work/svcclient.exe"
cp "$stat_bin" "$work/svcstat.exe"
cp "$cfg_bin" "$work/tovrikcfg.exe"
if sc_exists; then
  client control tovrikservice 1 60000 >/dev/null 2>&1
  svc /uninstall /silent >/dev/null 2>&1
fi

rm -rf "$app_dir"
mkdir -p "$app_dir"
cp "$svc_bin" "$app_dir/tovriksvc.exe"
cp "$sim_bin" "$app_dir/varnok.dll"
cp "$netsh_bin" "$sys_dir/netsh.exe"
rm -f "$netsh_calls" "$netsh_rules" "$netsh_down"

# The log's bound, checked where the service knows the keys that set it.
log_mb=1 log_files=3 log_bound=0
# grep reads all of it: with -q it would stop at the first match, and the
# strings cut off that way would fail the pipeline (pipefail).
if strings -a "$svc_bin" | grep 'LogMaxSizeMB' >/dev/null || strings -el "$svc_bin" | grep 'LogMaxSizeMB' >/dev/null; then
  log_bound=1
fi
{
  printf '[settings]\nLog=1\nLogMaxSizeMB=%d\nLogMaxFiles=%d\n' "$log_mb" "$log_files"
  for ((i = 0; i < registers; i++)); do
    com=$((i + 3))
    printf '[COM%d]\nTCPPort=%d\nTCPPortKKT=%d\nSocksPort=%d\nIP=10.%d.%d.1\nIPKKT=10.%d.%d.2\nDNS=8.8.8.8\n' \
      "$com" $((7001 + i)) $((8001 + i)) $((9001 + i)) $((com / 250 + 1)) $((com % 250)) $((com / 250 + 1)) $((com % 250))
  done
} | sed 's/$/\r/' >"$app_dir/tovriksvc.ini"
# A log that is already near its bound, as after months of running, so the
# first rotation comes within minutes.
if [ "$log_bound" = 1 ]; then
  line="[01.01.2025 00:00:00.000] [00000001] [DEBUG] soak: an earlier run's line, padding the log towards its bound"
  yes "$line" | head -n $(((log_mb * 1048576 - 65536) / (${#line} + 2))) | sed 's/$/\r/' >"$log_file"
fi
svc /install /silent || { echo "FAIL: install"; exit 1; }
installed=1

# ---- Checks. fail_check ROUND CHECK TEXT: the evidence follows, then exit 1.
round=0
fail_check() {
  echo
  echo "FAIL: round $round, check \"$1\": $2"
  echo "== plan of round $round: $plan_text"
  # Run errors repeat twice a second per register and would fill the tail.
  echo "== log tail ($(soak_log_files "$log_file" | wc -l) files; \"varnok run error\" lines left out):"
  soak_log_text "$log_file" | grep -av 'varnok run error' | tail -n 40 | iconv -f CP1252 -t UTF-8 -c | sed 's/^/   /'
  echo "== simulator trace tail:"
  tail -n 15 "$trace_file" 2>/dev/null | tr -d '\r' | cut -c1-200 | sed 's/^/   /'
  exit 1
}

names=()
for ((i = 0; i < registers; i++)); do names+=("tovrikservice_$((7001 + i))_IN" "tovrikservice_$((7001 + i))_OUT"); done
# rules_are COUNT: every name holds COUNT rules.
rules_are() {
  local want n
  want="$(for n in "${names[@]}"; do echo "$n $1"; done | sort)"
  [ "$(soak_firewall_rules "$netsh_calls" "$netsh_rules" | registers_or_open)" = "$want" ]
}
# registers_or_open: the registers' names, and any other name that still has a
# rule (a reload's moved port has none once it moved back).
registers_or_open() {
  awk -v names="${names[*]}" 'BEGIN { split(names, a, " "); for (i in a) k[a[i]] = 1 } ($1 in k) || $2 != 0'
}
rules_evidence() {
  echo "rules (name count), those not as expected:"
  soak_firewall_rules "$netsh_calls" "$netsh_rules" | awk -v c="$1" '$2 != c' | sed 's/^/   /'
  echo "last netsh calls:"
  tail -n 8 "$netsh_calls" 2>/dev/null | tr -d '\r' | sed 's/^/   /'
}
# deletes_done: every name has a delete call more than before the stop.
deletes_done() {
  local n
  for n in "${names[@]}"; do
    soak_netsh_count "$netsh_calls" delete "$n"
    [ "$REPLY" -gt "${deletes_before[$n]}" ] || return 1
  done
}
# count_adds: adds_before[name] = the add calls so far.
count_adds() {
  local n
  declare -gA adds_before=()
  for n in "${names[@]}"; do
    soak_netsh_count "$netsh_calls" add "$n"
    adds_before[$n]=$REPLY
  done
}
# wait_adds MORE SECONDS: every name has MORE add calls than adds_before.
wait_adds() {
  local until=$(($(now_ms) + $2 * 1000)) n short
  while :; do
    short=""
    for n in "${names[@]}"; do
      soak_netsh_count "$netsh_calls" add "$n"
      [ "$REPLY" -ge $((adds_before[$n] + $1)) ] || short="$short $n"
    done
    [ -z "$short" ] && return 0
    [ "$(now_ms)" -gt "$until" ] && { echo "$short"; return 1; }
    sleep 0.2
  done
}

# The state file of the running service (its ProcessId that of svc_pid).
# state_says COM KEY VALUE: the file holds KEY=VALUE for register COM (a number).
state_says() {
  soak_state_value "$state_file" service ProcessId
  [ "$REPLY" = "$svc_pid" ] || return 1
  soak_state_value "$state_file" "COM$1" "$2"
  [ "$REPLY" = "$3" ]
}
state_evidence() {
  echo "state file ($([ -f "$state_file" ] && echo "written $(stat -c %y "$state_file" | cut -c12-19)" || echo "none"), service pid $svc_pid):"
  tr -d '\r' <"$state_file" 2>/dev/null | grep -aE '^(\[|ProcessId|Written|State|Attempts|LastError=|Rules)' |
    paste -sd ' ' | sed 's/ \[/\n[/g' | sed 's/^/   /'
}
# contexts_of COM: REPLY = the contexts the register made since the start.
contexts_of() {
  REPLY="$(soak_trace_contexts "$trace_file" "$trace_skip" | grep -c "^COM$1 ")"
}

# reload_register I: register I's TCPPort moved by 500 and back, then its DNS
# changed and back, each change applied with tovrikcfg apply (which waits for a
# start still under way, as an administrator's would): each time apply exits 0
# and names the register changed, its old context is stopped and a new one
# made on the new values within 30 s, no other link is stopped, its rules
# follow its port within 15 s (a DNS change leaves them alone), and tovrikcfg
# status shows it up again within 60 s, as every register whose runs can work.
reload_register() {
  local port=$((7001 + $1))
  reload_step "$1" TCPPort "$port" $((port + 500))
  reload_step "$1" TCPPort $((port + 500)) "$port"
  reload_step "$1" DNS 8.8.8.8 8.8.4.4
  reload_step "$1" DNS 8.8.4.4 8.8.8.8
}

# reload_step I KEY OLD NEW: one change of register I's KEY from OLD to NEW, applied.
reload_step() {
  local com=$(($1 + 3)) key="$2" old="$3" new="$4" port=$((7001 + $1)) ctx lines t0 until took out rc want n
  ctx="$(soak_trace_contexts "$trace_file" "$trace_skip" | awk -v c="COM$com" '$1 == c { x = $2 } END { print x }')"
  lines=$(tr -d '\r' 2>/dev/null <"$trace_file" | wc -l)
  # The rules' calls so far, which a change of the DNS must leave as they are.
  declare -A calls_before=()
  for n in "tovrikservice_${port}_IN" "tovrikservice_${port}_OUT"; do
    soak_netsh_count "$netsh_calls" add "$n"
    calls_before[$n]=$REPLY
  done
  soak_set_register_value "$app_dir/tovriksvc.ini" "$com" "$key" "$new" ||
    fail_check "reload" "the settings file has no $key for COM$com"
  t0=$(now_ms)
  out="$(cfg apply | tr -d '\r')"
  rc=$?
  [ "$rc" = 0 ] || fail_check "reload" "tovrikcfg apply exited $rc ($key of COM$com $old -> $new): $out"
  grep -qE "изменены и перезапущены: (.*, )?COM$com(,|\$)" <<<"$out" ||
    fail_check "reload" "tovrikcfg apply did not name COM$com changed: $out"
  if [ "$key" = TCPPort ]; then want="\"port\":$new,"; else want="\"peer_dns\":\"$new\""; fi
  until=$((t0 + 30000))
  until tr -d '\r' <"$trace_file" | tail -n +$((lines + 1)) | grep -a '^varnok_api_init ' | grep -aF "\"path\":\"COM$com\"" |
    grep -aF "$want" | grep -avq 'result=null'; do
    [ "$(now_ms)" -gt "$until" ] && fail_check "reload" "COM$com made no context with $key $new within 30 s; $(state_evidence)"
    sleep 0.2
  done
  took=$(($(now_ms) - t0))
  [ "$took" -gt "$longest_reload_ms" ] && longest_reload_ms=$took
  local others
  others="$(tr -d '\r' <"$trace_file" | tail -n +$((lines + 1)) | grep -a '^varnok_api_stop ' | grep -avF " ctx=$ctx ")"
  [ -z "$others" ] || fail_check "reload" "a kept link was stopped: $others"
  if [ "$key" = TCPPort ]; then
    until=$(($(now_ms) + 15000))
    until [ "$(soak_firewall_rules "$netsh_calls" "$netsh_rules" | grep -cE "^tovrikservice_${new}_(IN|OUT) 1\$")" = 2 ] &&
      [ "$(soak_firewall_rules "$netsh_calls" "$netsh_rules" | grep -cE "^tovrikservice_${old}_(IN|OUT) 0\$")" = 2 ]; do
      [ "$(now_ms)" -gt "$until" ] && fail_check "reload" "COM$com's rules did not move to $new; $(rules_evidence 1)"
      sleep 0.2
    done
  else
    for n in "${!calls_before[@]}"; do
      soak_netsh_count "$netsh_calls" add "$n"
      [ "$REPLY" = "${calls_before[$n]}" ] || fail_check "reload" "a change of COM$com's DNS added its rule $n again"
    done
    [ "$(soak_firewall_rules "$netsh_calls" "$netsh_rules" | grep -cE "^tovrikservice_${port}_(IN|OUT) 1\$")" = 2 ] ||
      fail_check "reload" "COM$com's rules not in place after a change of its DNS; $(rules_evidence 1)"
  fi
  status_after_reload "$com" "$t0"
}

# status_after_reload COM T0: tovrikcfg status --json, within 60 s of the
# apply started at T0 (ms), shows register COM up again when its runs can work
# (not when they fail by the plan), and exits 0 exactly when every register of
# the plan can be up: 1 when one is refused or its runs fail; either with a
# hung one, whose state the plan does not tell.
status_after_reload() {
  local com=$1 t0=$2 i want_up=true want_rc=0 json rc until took
  for ((i = 0; i < registers; i++)); do
    case "${plan_kind[i]}" in
      refuse | runerr) want_rc=1 ;;
      hang) [ "$want_rc" = 0 ] && want_rc=any ;;
    esac
  done
  [ "${plan_kind[com - 3]}" = runerr ] && want_up=false
  until=$((t0 + 60000))
  while :; do
    json="$(cfg status --json)"
    rc=$?
    soak_status_up "$json" "$com"
    if [ "$REPLY" = "$want_up" ] && { [ "$want_rc" = any ] || [ "$rc" = "$want_rc" ]; }; then
      took=$(($(now_ms) - t0))
      [ "$took" -gt "$longest_status_ms" ] && longest_status_ms=$took
      return 0
    fi
    if [ "$(now_ms)" -gt "$until" ]; then
      soak_status_row "$json" "$com"
      fail_check "status after reload" "60 s after the apply tovrikcfg status exits $rc (due: $want_rc) and says of COM$com: ${REPLY:-nothing} (Up due: $want_up); its verdict: $(grep -o '"StateError":[^,]*' <<<"$json"), $(grep -o '"Up":[a-z]*}' <<<"$json")"
    fi
    sleep 1
  done
}

# Figures.
declare -A faults=()
for k in refuse slow runerr early hang away late fwdown kill reload; do faults[$k]=0; done
longest_reload_ms=0 longest_status_ms=0
starts=0 longest_stop_ms=0 longest_stop_round=0 log_largest=0 start_retries=0
longest_back_ms=0 longest_back_what="" longest_rules_ms=0 longest_rules_round=0 dead_released=0
start_killed=()    # by start number: 1 when that run ended by kill -9
start_released=()  # by start number: contexts the library saw released
samples=()         # by round: "rss_kib threads handles windows_threads links"

# start_service: StartService, again when Wine's service manager refused it
# before a service process ran (seen under load, and just after a kill -9).
start_service() {
  local try out
  for try in 1 2 3 4 5; do
    out="$(client start tovrikservice 180000 2>&1)" && { echo "$out" >"$work/start.txt"; return 0; }
    echo "$out" >"$work/start.txt"
    case "$out" in
      *"StartService failed"*) start_retries=$((start_retries + 1)); sleep 1 ;;
      *) return 1 ;;
    esac
  done
  return 1
}

# sample: the service process's resident memory (KiB) and threads from Linux,
# its handles and Windows threads from svcstat.
sample() {
  local pid rss thr st
  pid="$(service_pids | head -n1)"
  [ -n "$pid" ] || fail_check "resources" "no service process to measure"
  rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)"
  thr="$(awk '/^Threads:/ {print $2}' "/proc/$pid/status" 2>/dev/null)"
  st="$(w "$work/svcstat.exe" tovrikservice 2>&1 | tr -d '\r')" || fail_check "resources" "svcstat: $st"
  REPLY="$rss $thr $(echo "$st" | sed -n 's/.*handles=\([0-9]*\) threads=\([0-9]*\).*/\1 \2/p')"
}

# The rounds.
deadline_ms=$((t0_ms + $(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60000 }')))
while :; do
  [ "$max_rounds" -gt 0 ] && [ "$round" -ge "$max_rounds" ] && break
  [ "$round" -gt 0 ] && [ "$(now_ms)" -ge "$deadline_ms" ] && break
  round=$((round + 1))
  soak_plan_round "$seed" "$round" "$registers" "$hang"
  printf -- '-- round %d (%ss): %s\n' "$round" "$(elapsed_s)" "$plan_text"
  faults_off
  soak_write_ctl "$ctl_file" "$registers"
  for k in refuse slow runerr early hang away late; do
    soak_plan_count "$k" "$registers"
    faults[$k]=$((faults[$k] + REPLY))
  done
  soak_plan_count hang "$registers"
  hung=$REPLY
  soak_plan_slowest "$registers"
  slowest_ms=$REPLY
  mapfile -t events < <(soak_plan_events "$registers")
  # Switched on late: away from before the start.
  for ((i = 0; i < registers; i++)); do
    [ "${plan_kind[i]}" = late ] && : >"$app_dir/$(soak_port_marker $((i + 3)))"
  done
  if [ "$plan_fwdown" -gt 0 ]; then
    faults[fwdown]=$((faults[fwdown] + 1))
    : >"$netsh_down"
  fi

  # Start. The trace's lines from here on are this start's.
  [ -z "$(service_pids)" ] || fail_check "start" "a service process is still there: $(service_pids)"
  starts=$((starts + 1))
  start_killed[starts]=0
  trace_skip=$(tr -d '\r' 2>/dev/null <"$trace_file" | wc -l)
  count_adds
  start_service || fail_check "start" "the service did not reach running: $(tail -n 5 "$work/start.txt")"
  t_run=$(now_ms)
  svc_pid="$(w "$work/svcstat.exe" tovrikservice 2>/dev/null | tr -d '\r' | sed -n 's/^pid=\([0-9]*\) .*/\1/p')"
  [ -n "$svc_pid" ] || fail_check "start" "svcstat names no service process"
  # While the firewall is down the adds fail, but each is called all the same.
  err="$(wait_adds 1 30)" || fail_check "firewall after start" "add commands missing for:$err"
  if [ "$plan_fwdown" = 0 ]; then
    rules_are 1 || fail_check "firewall after start" "not exactly one rule per name; $(rules_evidence 1)"
  fi

  # The round's timed faults, from RUNNING on. A port that came back (or was
  # switched on) must give a context that runs within 120 s: a dead context
  # holds 60 s of errors, then the back-off. The firewall's rules must be in
  # place within 60 s of its return: the adds' back-off reaches 40 s by then.
  declare -A due=() back_from=()  # what must come back: its deadline, and since when (ms)
  for e in "${events[@]}"; do
    read -r at what com <<<"$e"
    left=$((t_run + at - $(now_ms)))
    [ "$left" -gt 0 ] && sleep "$((left / 1000)).$((left % 1000 / 100))"
    case "$what" in
      away) : >"$app_dir/$(soak_port_marker "$com")" ;;
      back | on)
        rm -f "$app_dir/$(soak_port_marker "$com")"
        due[$com]=$(($(now_ms) + 120000))
        back_from[$com]=$(now_ms)
        ;;
      fwup)
        rm -f "$netsh_down"
        due[fw]=$(($(now_ms) + 60000))
        back_from[fw]=$(now_ms)
        ;;
    esac
  done
  recovered=""
  while [ ${#due[@]} -gt 0 ]; do
    for k in "${!due[@]}"; do
      ok=0
      if [ "$k" = fw ]; then
        if rules_are 1; then
          ok=1
          for ((i = 0; i < registers; i++)); do state_says $((i + 3)) Rules "in place" || { ok=0; break; }; done
        fi
      else
        contexts_of "$k"
        want=1
        [ "${plan_kind[k - 3]}" = away ] && want=2
        [ "$REPLY" -ge "$want" ] && state_says "$k" State running && ok=1
      fi
      if [ "$ok" = 1 ]; then
        took=$(($(now_ms) - back_from[$k]))
        if [ "$k" = fw ]; then
          recovered+=", rules back in $((took / 1000)) s"
          [ "$took" -gt "$longest_rules_ms" ] && longest_rules_ms=$took longest_rules_round=$round
        else
          recovered+=", COM$k runs $((took / 1000)) s after its port was back"
          [ "$took" -gt "$longest_back_ms" ] && longest_back_ms=$took longest_back_what="COM$k, round $round"
        fi
        unset "due[$k]"
      elif [ "$(now_ms)" -gt "${due[$k]}" ]; then
        if [ "$k" = fw ]; then
          rules_are 1 || fail_check "firewall back" "not one rule per name 60 s after the firewall came back; $(rules_evidence 1)"
          fail_check "firewall back" "the state file does not say Rules=in place for every register 60 s after the firewall came back; $(state_evidence)"
        fi
        fail_check "port back" "COM$k made $REPLY contexts since the start, $want due, or its state is not running, 120 s after its port was back;
$(soak_trace_contexts "$trace_file" "$trace_skip" | grep "^COM$k " | sed 's/^/   context (com ctx releases dead-runs): /')
$(state_evidence)"
      fi
    done
    [ ${#due[@]} -gt 0 ] && sleep 0.5
  done
  # That the faults took: the away port's first context turned dead and was
  # released once, before its successor; the late register was refused as
  # absent; every add failed while the firewall was down and was tried again.
  for ((i = 0; i < registers; i++)); do
    case "${plan_kind[i]}" in
      away)
        read -r _ ctx rel dead < <(soak_trace_contexts "$trace_file" "$trace_skip" | grep "^COM$((i + 3)) " | head -n1)
        [ "$dead" -ge 1 ] || fail_check "port away" "COM$((i + 3))'s context $ctx had no dead run while its port was away"
        [ "$rel" = 1 ] || fail_check "dead context" "COM$((i + 3))'s dead context $ctx released $rel times, once due"
        dead_released=$((dead_released + 1))
        ;;
      late)
        soak_trace_refused "$trace_file" "$trace_skip" $((i + 3)) absent
        [ "$REPLY" -ge 1 ] || fail_check "switched on late" "COM$((i + 3)) was not refused as absent before it was switched on"
        ;;
    esac
  done
  if [ "$plan_fwdown" -gt 0 ]; then
    failed_adds="$(soak_log_last_run "$log_file" | grep -a 'Firewall add failed')"
    for n in "${names[@]}"; do
      grep -qF "$n: " <<<"$failed_adds" ||
        fail_check "firewall down" "no failed add of $n logged while the firewall was down"
      soak_netsh_count "$netsh_calls" add "$n"
      [ "$REPLY" -ge $((adds_before[$n] + 2)) ] ||
        fail_check "firewall down" "$n was added $((REPLY - adds_before[$n])) times, the failed add not tried again"
    done
  fi

  # Run, with the round's pauses.
  dwell_ms=$((plan_dwell * 1000))
  [ "$dwell_ms" -lt $((slowest_ms + 1000)) ] && dwell_ms=$((slowest_ms + 1000))
  sleep "$((dwell_ms / 1000)).$((dwell_ms % 1000 / 100))"
  if [ "$plan_reload" -ge 0 ]; then
    faults[reload]=$((faults[reload] + 1))
    reload_register "$plan_reload"
  fi
  for ((p = 0; p < plan_pauses; p++)); do
    out="$(client control tovrikservice 2 30000 2>&1)"
    echo "$out" | tail -n1 | grep -q '^state=7 ' || fail_check "pause" "not paused: $out"
    sleep 1
    out="$(client control tovrikservice 3 30000 2>&1)"
    echo "$out" | tail -n1 | grep -q '^state=4 ' || fail_check "continue" "not running: $out"
    sleep 1
  done
  sample
  samples[round]="$REPLY $registers"
  if [ "$plan_paused" = 1 ]; then
    out="$(client control tovrikservice 2 30000 2>&1)"
    echo "$out" | tail -n1 | grep -q '^state=7 ' || fail_check "pause" "not paused: $out"
  fi

  # End: kill -9, or stop within its limit. A stop stops each link in turn
  # (about 0.6 s each), gives a hung one up after 30 s, and then waits for the
  # firewall deletes it starts.
  if [ "$plan_end" = kill ]; then
    faults[kill]=$((faults[kill] + 1))
    start_killed[starts]=1
    pids="$(service_pids)"
    [ -n "$pids" ] || fail_check "kill" "no service process"
    kill -9 $pids
    service_ended_within 15 || fail_check "kill" "the service process did not end after kill -9"
    rules_are 1 || fail_check "firewall after kill" "$(rules_evidence 1)"
  else
    limit_s=$((10 + registers + hung * 35))
    # Each name's deletes so far: the stop must add one more to every name.
    declare -A deletes_before=()
    for n in "${names[@]}"; do
      soak_netsh_count "$netsh_calls" delete "$n"
      deletes_before[$n]=$REPLY
    done
    t_stop=$(now_ms)
    out="$(client control tovrikservice 1 $((limit_s * 1000 + 5000)) 2>&1)"
    stop_ms=$(($(now_ms) - t_stop))
    echo "$out" | tail -n1 | grep -q '^state=1 ' ||
      fail_check "stop" "not stopped after $((stop_ms / 1000)) s (limit $limit_s s): $(echo "$out" | tail -n 3 | tr '\n' ' ')"
    # A stopped service publishes nothing: the file goes before STOPPED.
    [ -e "$state_file" ] && fail_check "state file" "still there at STOPPED; $(state_evidence)"
    # The stop waits for the firewall deletes it started: by STOPPED they are done.
    firewall_evidence=""
    rules_are 0 && deletes_done || firewall_evidence="$(rules_evidence 0)"
    [ "$stop_ms" -le $((limit_s * 1000)) ] ||
      fail_check "stop" "the stop took $((stop_ms / 1000)).$((stop_ms % 1000 / 100)) s, limit $limit_s s"
    if [ "$stop_ms" -gt "$longest_stop_ms" ]; then longest_stop_ms=$stop_ms longest_stop_round=$round; fi
    service_ended_within 15 || fail_check "stop" "the service process did not end within 15 s of STOPPED"
    if [ -n "$firewall_evidence" ]; then
      t_rules=$(now_ms)
      until rules_are 0 && deletes_done; do
        [ $(($(now_ms) - t_rules)) -gt 20000 ] && break
        sleep 0.2
      done
      late="still so 20 s later"
      rules_are 0 && deletes_done && late="all done $(($(now_ms) - t_rules)) ms later"
      fail_check "firewall after stop" "rules left or a delete missing at STOPPED ($late); $firewall_evidence"
    fi
  fi

  # The library's side: every context of this start was released once (a
  # hung register's never: its run is still inside the library; after a kill,
  # at most once), each register made one but a refused one, and no call came
  # on a context released or never made.
  misuse="$(soak_trace_misuse "$trace_file" "$trace_skip")"
  [ -z "$misuse" ] || fail_check "contexts" "calls the library should not have had:
$(echo "$misuse" | head -n 5 | cut -c1-200 | sed 's/^/   /')"
  declare -A made=()
  released=0
  while read -r com ctx rel dead; do
    made[$com]=$((${made[$com]:-0} + 1))
    released=$((released + rel))
    if [ "${plan_kind[${com#COM} - 3]}" = hang ]; then want=0; else want=1; fi
    [ "$rel" = "$want" ] || { [ "$plan_end" = kill ] && [ "$rel" -lt "$want" ]; } ||
      fail_check "contexts" "$com's context $ctx released $rel times, $want due$([ "$plan_end" = kill ] && echo " at most")"
  done < <(soak_trace_contexts "$trace_file" "$trace_skip")
  start_released[starts]=$released
  for ((i = 0; i < registers; i++)); do
    n=${made[COM$((i + 3))]:-0}
    if [ "${plan_kind[i]}" = refuse ]; then
      [ "$n" = 0 ] || fail_check "contexts" "COM$((i + 3)) refused, yet made $n contexts"
    else
      [ "$n" -ge 1 ] || fail_check "contexts" "COM$((i + 3)) made no context"
    fi
  done

  # The log: its bound, and every start banner with its stop lines.
  total=0
  while IFS= read -r f; do
    size=$(stat -c %s "$f")
    total=$((total + size))
    if [ "$log_bound" = 1 ] && [ "$size" -gt $((log_mb * 1048576 + 65536)) ]; then
      fail_check "log bound" "$f is $size bytes, bound $log_mb MiB"
    fi
  done < <(soak_log_files "$log_file")
  [ "$total" -gt "$log_largest" ] && log_largest=$total
  nfiles="$(soak_log_files "$log_file" | wc -l)"
  if [ "$log_bound" = 1 ] && [ "$nfiles" -gt $((log_files + 1)) ]; then
    fail_check "log bound" "$nfiles files, at most $((log_files + 1)): $(soak_log_files "$log_file" | tr '\n' ' ')"
  fi
  mapfile -t segs < <(soak_log_segments "$log_file")
  [ ${#segs[@]} -ge 1 ] || fail_check "log" "no start banner in the log"
  all="$(for ((i = 0; i < registers; i++)); do printf 'COM%d,' $((i + 3)); done)"
  all="${all%,}"
  for ((s = ${#segs[@]} - 1, n = starts; s >= 0 && n >= 1; s--, n--)); do
    seg="${segs[s]}"
    what="start $n of ${starts} (banner $((s + 1)) of ${#segs[@]} in the log): $seg"
    [[ "$seg" == "starting=$all "* ]] || fail_check "log" "not every register's start lines after the banner; $what"
    if [ "${start_killed[n]}" = 1 ]; then
      [[ "$seg" == *" stopbanner=0 "* ]] || fail_check "log" "a stop banner in a killed run; $what"
      continue
    fi
    [[ "$seg" == *" stopbanner=1 "* ]] || fail_check "log" "not one stop banner; $what"
    # Every register is stopped, a refused one too (it waits to try again),
    # all at once, so in any order; each release the library saw is in the log.
    stopping="$(echo "$seg" | sed 's/.* stopping=\([^ ]*\) .*/\1/' | tr ',' '\n' | sort -t M -k 2 -n | paste -sd, -)"
    [ "$stopping" = "$all" ] || fail_check "log" "stop lines not those of every register; $what"
    released="$(echo "$seg" | sed 's/.* released=\([0-9]*\).*/\1/')"
    [ "$released" -eq "${start_released[n]}" ] ||
      fail_check "log" "$released contexts released, the library saw ${start_released[n]}; $what"
    [[ "$seg" == *" destroy=1" ]] || fail_check "log" "no Service Destroy after the stop; $what"
  done
  [ ${#segs[@]} -le "$starts" ] || fail_check "log" "${#segs[@]} start banners for $starts starts"

  # Resources: against the first rounds, with a tolerance. Threads count
  # beside the links (a refused link's thread waits to try again).
  read -r rss thr handles wthr links <<<"${samples[round]}"
  base_rounds=2
  if [ "$round" -gt "$base_rounds" ]; then
    brss=0 bthr=0 bhandles=0 bwthr=0
    for ((r = 1; r <= base_rounds; r++)); do
      read -r a b c d e <<<"${samples[r]}"
      [ "$a" -gt "$brss" ] && brss=$a
      [ $((b - e)) -gt "$bthr" ] && bthr=$((b - e))
      [ $((d - e)) -gt "$bwthr" ] && bwthr=$((d - e))
      [ $((c - e)) -gt "$bhandles" ] && bhandles=$((c - e))
    done
    [ "$rss" -le $((brss + brss / 4 + 4096)) ] ||
      fail_check "memory" "VmRSS $rss KiB, first rounds at most $brss KiB; samples: ${samples[*]}"
    [ $((thr - links)) -le $((bthr + 2)) ] ||
      fail_check "threads" "$thr threads for $links links, first rounds at most $bthr beside the links; samples: ${samples[*]}"
    [ $((wthr - links)) -le $((bwthr + 2)) ] ||
      fail_check "threads" "$wthr Windows threads for $links links, first rounds at most $bwthr beside the links; samples: ${samples[*]}"
    [ $((handles - links)) -le $((bhandles + bhandles / 10 + 10)) ] ||
      fail_check "handles" "$handles handles for $links links, first rounds at most $bhandles beside the links; samples: ${samples[*]}"
  fi
  printf -- '   ok: %s%s, %d log files (%d bytes), rss %d KiB, threads %d (Windows %d), handles %d, links %d\n' \
    "$([ "$plan_end" = kill ] && echo "killed" || echo "stopped in $((stop_ms / 1000)).$((stop_ms % 1000 / 100)) s")" \
    "$recovered" "$nfiles" "$total" "$rss" "$thr" "$wthr" "$handles" "$links"
done

read -r rss1 thr1 h1 _ l1 <<<"${samples[1]}"
read -r rssn thrn hn _ ln <<<"${samples[round]}"
echo "== soak passed: seed $seed, $round rounds in $(elapsed_s) s, $starts starts ($start_retries start requests repeated)"
echo "   faults injected: refused inits ${faults[refuse]}, slow inits ${faults[slow]}, run errors ${faults[runerr]}," \
  "early run errors ${faults[early]}, hung libraries ${faults[hang]}, ports away ${faults[away]}," \
  "switched on late ${faults[late]}, firewall down ${faults[fwdown]}, kill -9 ${faults[kill]}," \
  "reloads ${faults[reload]} (a register's new context at most $((longest_reload_ms / 1000)).$((longest_reload_ms % 1000 / 100)) s after its apply began," \
  "tovrikcfg status showing it at most $((longest_status_ms / 1000)).$((longest_status_ms % 1000 / 100)) s after)"
echo "   longest stop: $((longest_stop_ms / 1000)).$((longest_stop_ms % 1000 / 100)) s (round $longest_stop_round)"
echo "   back after a port came back: at most $((longest_back_ms / 1000)).$((longest_back_ms % 1000 / 100)) s${longest_back_what:+ ($longest_back_what)};" \
  "dead contexts released once: $dead_released; rules after the firewall came back: at most" \
  "$((longest_rules_ms / 1000)).$((longest_rules_ms % 1000 / 100)) s$([ "$longest_rules_round" -gt 0 ] && echo " (round $longest_rules_round)")"
echo "   log: largest $log_largest bytes in all files$([ "$log_bound" = 1 ] && echo " (bound: $((log_files + 1)) files of $log_mb MiB)" || echo " (the service has no log bound)")"
echo "   round 1 vs $round: VmRSS $rss1 -> $rssn KiB, threads $thr1 -> $thrn (links $l1 -> $ln), handles $h1 -> $hn"
