#!/bin/bash
# The soak run's own pieces, without Wine: the plan drawn from a seed, the
# simulator's control file and the round's timed faults, the firewall rules
# replayed from netsh calls, the simulator's trace, the service's state file,
# a register's value changed in the settings file, what tovrikcfg status
# --json says of a register, and the log read across its rotated files.
set -u
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$src/scripts/lib/soak.sh"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
check() {  # NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1"
    echo "  expected: $2" | head -20
    echo "  actual:   $3" | head -20
    failures=$((failures + 1))
  fi
}
plans() {  # SEED ROUNDS REGISTERS HANG
  local r
  for ((r = 1; r <= $2; r++)); do
    soak_plan_round "$1" "$r" "$3" "$4"
    echo "$plan_text"
  done
}

# ---- The plan: the same seed gives the same rounds; another seed others; the
# hang switch changes only the hung register; every fault kind comes up.
a="$(plans 142 30 16 1)"
check "same seed, same plans" "$a" "$(plans 142 30 16 1)"
[ "$a" != "$(plans 143 30 16 1)" ] || check "another seed, other plans" "different" "the same"
check "without the hang only the hung register changes" "$(echo "$a" | sed 's/,COM[0-9]*:hang//; s/=COM[0-9]*:hang,/=/; s/=COM[0-9]*:hang$/=none/')" \
  "$(plans 142 30 16 0)"
for kind in refuse slow runerr early hang away late; do
  echo "$a" | grep -q ":$kind" || check "seed 142 draws $kind within 30 rounds" present absent
done
echo "$a" | grep -q 'end=kill' || check "seed 142 kills within 30 rounds" present absent
echo "$a" | grep -q ' reload=COM' || check "seed 142 reloads within 30 rounds" present absent
# A reload only on a register that makes a context, and not while the firewall is down.
bad="$(echo "$a" | awk '{ r = ""; for (i = 1; i <= NF; i++) if ($i ~ /^reload=/) r = substr($i, 8)
  if (r != "" && (index($0, r ":hang") || index($0, r ":refuse") || index($0, r ":away") || index($0, r ":late") ||
      index($0, "firewall=down"))) print }')"
check "a reload only on a register that makes a context" "" "$bad"
# Rounds whose reload draw falls on a late, refused or away register: none.
for sr in "17 15" "17 24" "1 20"; do
  soak_plan_round ${sr% *} ${sr#* } 16 1
  [[ "$plan_text" != *" reload="* ]] || check "seed/round $sr reloads no register without a context" "no reload" "$plan_text"
done
echo "$a" | grep -q 'firewall=down([0-9]*s)' || check "seed 142 takes the firewall down within 30 rounds" present absent
# The timed faults within their bounds: away 3-8 s after RUNNING for 10-20 s,
# switched on 5-20 s after it, the firewall back 8-12 s after it.
bad="$(echo "$a" | grep -oE ':away\([0-9]+/[0-9]+\)|:late\([0-9]+\)|firewall=down\([0-9]+s\)' | tr '():/=s' '     ' |
  awk '$1 == "away" && ($2 < 3 || $2 > 8 || $3 < 10 || $3 > 20) || $1 == "late" && ($2 < 5 || $2 > 20) ||
    $1 == "firewall" && ($3 < 8 || $3 > 12)')"
check "timed faults within their bounds" "" "$bad"
# A port fault drawn for the hung register, or a late one for the register
# whose port goes away, is left out: the rounds below draw so (two registers
# make it likely), and keep the first fault.
while read -r seed round want lost; do
  soak_plan_round "$seed" "$round" 2 1
  [[ "$plan_text" == *"$want"* && "$plan_text" != *"$lost"* ]] ||
    check "seed $seed round $round keeps $want" "$want, no $lost" "$plan_text"
done <<EOF
1 25 COM3:hang :away
2 3 COM4:hang :away
142 2 COM3:away :late
142 16 COM3:away :late
EOF
echo "$(plans 142 30 16 0)" | grep -q ':hang' && check "no hang with the switch off" absent present
# A round's plan does not depend on the rounds drawn before it.
soak_plan_round 142 7 16 1
r7="$plan_text"
check "round 7 drawn alone" "$(echo "$a" | sed -n 7p)" "$r7"

# ---- The control file of a plan, and its timed faults.
plan_text=fixture
plan_kind=(none refuse slow runerr early hang away late)
plan_arg=("" "" 2500 -7 "3 -9" "" "6 12" 4)
plan_fwdown=0
soak_write_ctl "$tmp/ctl" 8
check "control file" "$(printf '%s\r\n' '# soak round: fixture' 'init = ok' 'run = block' \
  '[COM4]' 'init = refuse' '[COM5]' 'init_delay_ms = 2500' '[COM6]' 'run = return' 'run_code = -7' \
  '[COM7]' 'run_early = 3' 'run_code = -9' '[COM8]' 'run = hang' \
  '[COM9]' 'absent_while = soak-port-9.off' '[COM10]' 'absent_while = soak-port-10.off')" "$(cat "$tmp/ctl")"
soak_plan_count refuse 8
check "refused registers counted" 1 "$REPLY"
soak_plan_slowest 8
check "slowest init" 2500 "$REPLY"
# In the order they come, a later register's fault before an earlier one's;
# ms compared as numbers, so that 10 s comes after 9 s.
check "timed faults in order" "$(printf '%s\n' '4000 on 10' '6000 away 9' '18000 back 9')" "$(soak_plan_events 8)"
plan_fwdown=10
plan_arg[6]="3 6"
check "the firewall's return among them" "$(printf '%s\n' '3000 away 9' '4000 on 10' '9000 back 9' '10000 fwup -')" \
  "$(soak_plan_events 8)"
plan_kind=(none runerr)
plan_fwdown=0
check "no timed fault" "" "$(soak_plan_events 2)"
case "$(soak_port_marker 3)" in COM3.* | COM3) check "a marker not named after its port" "soak-port-3.off" "$(soak_port_marker 3)" ;; esac

# ---- Firewall rules replayed from the calls, one case per line:
# calls (";" between calls, CR LF endings as netsh's stand-in writes) | rules.
add="advfirewall firewall add rule name=tovrikservice_7001_IN protocol=TCP localport=7001 action=allow dir=IN"
del="advfirewall firewall delete rule name=tovrikservice_7001_IN"
add2="advfirewall firewall add rule name=tovrikservice_7002_OUT protocol=TCP localport=7002 action=allow dir=OUT"
while IFS='|' read -r name calls want; do
  echo "$calls" | tr ';' '\n' | sed 's/^/netsh /; s/$/\r/' >"$tmp/calls"
  check "rules: $name" "$(printf "$want")" "$(soak_firewall_rules "$tmp/calls")"
done <<EOF
delete then add|$del;$add|tovrikservice_7001_IN 1
two starts, each deleting first|$del;$add;$del;$add|tovrikservice_7001_IN 1
two adds without a delete|$del;$add;$add|tovrikservice_7001_IN 2
stopped|$del;$add;$del|tovrikservice_7001_IN 0
two names|$del;$add;$add2|tovrikservice_7001_IN 1\ntovrikservice_7002_OUT 1
EOF
printf 'netsh %s\r\n' "$del" "$add" >"$tmp/calls"
printf 'tovrikservice_7001_IN\r\ntovrikservice_7001_IN\r\n' >"$tmp/rules"
check "rules from the stand-in's rules file" "tovrikservice_7001_IN 2" "$(soak_firewall_rules "$tmp/calls" "$tmp/rules")"
: >"$tmp/rules"
check "an empty rules file: none left" "tovrikservice_7001_IN 0" "$(soak_firewall_rules "$tmp/calls" "$tmp/rules")"
soak_netsh_count "$tmp/calls" add tovrikservice_7001_IN
check "add calls counted" 1 "$REPLY"
soak_netsh_count "$tmp/calls" add tovrikservice_7001
check "a name's prefix is not the name" 0 "$REPLY"

# ---- The simulator's trace: contexts made after a given line, their
# releases and dead runs; refusals by note; calls it should not have had.
tline() { printf '%s t=1 pid=40 tid=7 ctx=%s result=%s%s\r\n' "varnok_api_$1" "$2" "$3" "${4:+ $4}"; }
doc() { echo "doc={\"transport\":{\"type\":\"serial\",\"path\":\"COM$1\"}}"; }
{
  tline init null 1 "$(doc 3)"
  tline deinit 1 0
  # The start the soak looks at begins here, on line 3.
  tline init null 2 "$(doc 13)"
  tline init null null "note=absent $(doc 13)"
  tline init null null "note=absent $(doc 3)"
  tline init null 3 "$(doc 3)"
  tline run 3 -1 note=dead
  tline run 3 -1 note=dead
  tline init null null "note=refused $(doc 4)"
  tline deinit 3 0
  tline init null 4 "$(doc 3)"
  tline run 2 0 note=stopped
  tline deinit 2 0
  tline deinit 4 0
} >"$tmp/trace"
check "contexts after line 2" "$(printf '%s\n' 'COM13 2 1 0' 'COM3 3 1 2' 'COM3 4 1 0')" "$(soak_trace_contexts "$tmp/trace" 2)"
check "contexts of the whole trace" "COM3 1 1 0" "$(soak_trace_contexts "$tmp/trace" 0 | head -n1)"
tline deinit 4 0 >>"$tmp/trace"
check "a second release counted" "COM3 4 2 0" "$(soak_trace_contexts "$tmp/trace" 2 | tail -n1)"
soak_trace_refused "$tmp/trace" 2 3 absent
check "refused as absent" 1 "$REPLY"
soak_trace_refused "$tmp/trace" 2 4 absent
check "refused for another reason" 0 "$REPLY"
soak_trace_refused "$tmp/trace" 0 1 absent
check "COM13 is not COM1" 0 "$REPLY"
check "no misuse" "" "$(soak_trace_misuse "$tmp/trace" 0)"
while IFS='|' read -r name line; do
  { cat "$tmp/trace"; printf '%s\r\n' "$line"; } >"$tmp/trace2"
  check "misuse: $name" "$line" "$(soak_trace_misuse "$tmp/trace2" 2)"
done <<EOF
released during a run|varnok_api_deinit t=1 pid=40 tid=7 ctx=5 result=0 note=run-active
document changed|varnok_api_run t=1 pid=40 tid=7 ctx=5 result=0 note=document-changed
released context run|varnok_api_run t=1 pid=40 tid=7 ctx=unknown result=-1
released twice|varnok_api_deinit t=1 pid=40 tid=7 ctx=unknown result=-1
null context released|varnok_api_deinit t=1 pid=40 tid=7 ctx=null result=-1
EOF
tline stop null 0 >>"$tmp/trace"
check "a stop of no context is no misuse" "" "$(soak_trace_misuse "$tmp/trace" 0)"
check "no trace file" "" "$(soak_trace_contexts "$tmp/none" 0)"

# ---- The state file: a key of a section, not of another; UTF-8 with or
# without its mark, CR LF.
printf '\xef\xbb\xbf[service]\r\nProcessId=312\r\n\r\n[COM3]\r\nState=failing\r\nRules=in place\r\n\r\n[COM13]\r\nState=running\r\nStateX=no\r\n' \
  >"$tmp/state"
while IFS='|' read -r section key want; do
  soak_state_value "$tmp/state" "$section" "$key"
  check "state $section $key" "$want" "$REPLY"
done <<EOF
service|ProcessId|312
COM3|State|failing
COM3|Rules|in place
COM13|State|running
COM13|Rules|
COM1|State|
EOF
sed -i '1s/^\xef\xbb\xbf//' "$tmp/state"
soak_state_value "$tmp/state" service ProcessId
check "state without the mark" 312 "$REPLY"
soak_state_value "$tmp/none" service ProcessId
check "no state file" "" "$REPLY"

# ---- A register's value changed in its own section only, CR LF kept.
printf '[settings]\r\nLog=1\r\n[COM3]\r\nTCPPort=7001\r\nDNS=8.8.8.8\r\n[COM13]\r\nTCPPort=7011\r\nDNS=8.8.8.8\r\n' >"$tmp/ini"
soak_set_register_value "$tmp/ini" 13 DNS 8.8.4.4
check "DNS of COM13 changed, COM3's kept" "$(printf '[settings]\r\nLog=1\r\n[COM3]\r\nTCPPort=7001\r\nDNS=8.8.8.8\r\n[COM13]\r\nTCPPort=7011\r\nDNS=8.8.4.4\r\n')" "$(cat "$tmp/ini")"
cp "$tmp/ini" "$tmp/ini.before"
soak_set_register_value "$tmp/ini" 1 DNS 1.1.1.1
check "no section [COM1]: refused" "1 same" "$? $(cmp -s "$tmp/ini" "$tmp/ini.before" && echo same)"
soak_set_register_value "$tmp/ini" 3 IPKKT 1.1.1.1
check "no such key: refused" "1 same" "$? $(cmp -s "$tmp/ini" "$tmp/ini.before" && echo same)"

# ---- tovrikcfg status --json: a register's Up in the state record's rows,
# not in the log's last start, COM13 not taken for COM1, CR LF as Windows writes.
json='{"Service":"tovrikservice","State":"running","Registers":[{"ComNumber":13,"InSettings":true,"Up":false,"State":"failing","Since":"18.12.2026 14:22:33.456"},{"ComNumber":1,"InSettings":false,"Up":true,"State":"running"}],"LastStart":{"Registers":[{"ComNumber":3,"Outcome":"started","InSettings":true,"Up":false}]},"Up":false}'
while IFS='|' read -r com want; do
  soak_status_up "$json"$'\r' "$com"
  check "status Up of COM$com" "$want" "$REPLY"
done <<EOF
13|false
1|true
3|
EOF
soak_status_row "$json" 13
check "status row of COM13" '{"ComNumber":13,"InSettings":true,"Up":false,"State":"failing","Since":"18.12.2026 14:22:33.456"}' "$REPLY"
soak_status_row "" 13
check "status row without JSON" "" "$REPLY"

# ---- The log across rotated files: oldest first, numbers compared as numbers.
log="$tmp/tovrikservice.log"
for k in 1 2 9 10; do echo "file $k" >"$log.$k.log"; done
echo current >"$log"
echo other >"$tmp/tovrikservice.log.bak"
check "log files oldest first" "$(printf '%s\n' "$log.10.log" "$log.9.log" "$log.2.log" "$log.1.log" "$log")" \
  "$(soak_log_files "$log")"
rm -f "$log".*

# Two runs and a third killed, split over three files, banners in code page
# 1252 ('?') and in 1251; the line of a register's start crosses no file edge.
line() { printf '[16.12.2026 10:00:00.000] [00000001] [DEBUG] %s\r\n' "$1"; }
eq="$(printf '=%.0s' $(seq 1 61))"
start1252='  ?????? ??????'
stop1252='  ????????? ??????'
start1251="  $(printf '\xc7\xe0\xef\xf3\xf1\xea \xf1\xeb\xf3\xe6\xe1\xfb')"
stop1251="  $(printf '\xce\xf1\xf2\xe0\xed\xee\xe2\xea\xe0 \xf1\xeb\xf3\xe6\xe1\xfb')"
{
  line "Service Create"
  line "$eq"; line "$start1252"; line "$eq"
  line "TPPPServiceV2 Starting varnok on COM3"
  line "TPPPServiceV2 Starting varnok on COM4"
} >"$log.2.log"
{
  line "varnok run error -5"
  line "$eq"; line "$stop1252"; line "$eq"
  line "TPPPServiceV2 Stopping PPPService on COM3"
  line "TPPPServiceV2 release service context"
  line "Service Destroy"
  line "$eq"; line "$start1251"; line "$eq"
  line "TPPPServiceV2 Starting varnok on COM3"
  # A reload restarts COM3: its stop before the banner, its start again.
  line "TPPPServiceV2 Stopping PPPService on COM3"
  line "TPPPServiceV2 release service context"
  line "TPPPServiceV2 Starting varnok on COM3"
} >"$log.1.log"
{
  line "$eq"; line "$stop1251"; line "$eq"
  line "TPPPServiceV2 Stopping PPPService on COM3"
  line "TPPPServiceV2 release service context"
  line "Service Destroy"
  line "Service Create"
  line "$eq"; line "$start1252"; line "$eq"
  line "TPPPServiceV2 Starting varnok on COM3"
  line "TPPPServiceV2 Starting varnok on COM4"
} >"$log"
check "log segments" "starting=COM3,COM4 stopbanner=1 stopping=COM3 released=1 destroy=1
starting=COM3 stopbanner=1 stopping=COM3 released=2 destroy=1
starting=COM3,COM4 stopbanner=0 stopping=- released=0 destroy=0" "$(soak_log_segments "$log")"
check "the last run's lines" "$(printf '%s\n' "$eq" 'TPPPServiceV2 Starting varnok on COM3' 'TPPPServiceV2 Starting varnok on COM4' |
  sed 's/^/[16.12.2026 10:00:00.000] [00000001] [DEBUG] /')" "$(soak_log_last_run "$log")"
rm -f "$log".*
: >"$log"
check "a log without banners has no segments" "" "$(soak_log_segments "$log")"

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "PASS: soak pieces"
