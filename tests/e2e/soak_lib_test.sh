#!/bin/bash
# The soak run's own pieces, without Wine: the plan drawn from a seed, the
# simulator's control file, the firewall rules replayed from netsh calls, and
# the log read across its rotated files.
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
for kind in refuse slow runerr early hang; do
  echo "$a" | grep -q ":$kind" || check "seed 142 draws $kind within 30 rounds" present absent
done
echo "$a" | grep -q 'end=kill' || check "seed 142 kills within 30 rounds" present absent
echo "$(plans 142 30 16 0)" | grep -q ':hang' && check "no hang with the switch off" absent present
# A round's plan does not depend on the rounds drawn before it.
soak_plan_round 142 7 16 1
r7="$plan_text"
check "round 7 drawn alone" "$(echo "$a" | sed -n 7p)" "$r7"

# ---- The control file of a plan.
plan_text=fixture
plan_kind=(none refuse slow runerr early hang)
plan_arg=("" "" 2500 -7 "3 -9" "")
soak_write_ctl "$tmp/ctl" 6
check "control file" "$(printf '%s\r\n' '# soak round: fixture' 'init = ok' 'run = block' \
  '[COM4]' 'init = refuse' '[COM5]' 'init_delay_ms = 2500' '[COM6]' 'run = return' 'run_code = -7' \
  '[COM7]' 'run_early = 3' 'run_code = -9' '[COM8]' 'run = hang')" "$(cat "$tmp/ctl")"
soak_plan_count refuse 6
check "refused registers counted" 1 "$REPLY"
soak_plan_slowest 6
check "slowest init" 2500 "$REPLY"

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
starting=COM3 stopbanner=1 stopping=COM3 released=1 destroy=1
starting=COM3,COM4 stopbanner=0 stopping=- released=0 destroy=0" "$(soak_log_segments "$log")"
rm -f "$log".*
: >"$log"
check "a log without banners has no segments" "" "$(soak_log_segments "$log")"

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "PASS: soak pieces"
