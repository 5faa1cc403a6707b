# Pieces of the soak run (scripts/soak.sh) that need no Wine: the round plan
# drawn from a seed, the simulator's control file, the firewall rules the
# recorded netsh calls leave, a register's value changed in the settings file,
# what tovrikcfg status --json says of a register, and reading the log across
# its rotated files. Source it.

# ---- Round plan. Every round's plan is drawn from (seed, round) alone, so the
# same seed gives the same rounds however long each one took.

# soak_rand N: REPLY = a number in 0..N-1 from the plan's generator (an LCG of
# its own: bash's RANDOM differs between bash versions).
soak_rand() {
  soak_rng=$(((soak_rng * 1103515245 + 12345) & 0x7fffffff))
  REPLY=$(((soak_rng >> 8) % $1))
}

# soak_plan_round SEED ROUND REGISTERS HANG(0|1): sets
#   plan_end      stop | kill (kill -9 of the service process)
#   plan_dwell    seconds the round runs before its controls
#   plan_pauses   pause and continue pairs while running
#   plan_paused   1: the stop (or kill) comes while paused
#   plan_kind[i]  none | refuse | slow | runerr | early | hang | away | late,
#                 register i (0-based)
#   plan_arg[i]   slow: init delay in ms; runerr: run code; early: "N code";
#                 away: "AT FOR", its port goes away AT s after the service
#                 runs and is back FOR s later; late: "ON", it is switched on
#                 ON s after the service runs (its port away until then)
#   plan_fwdown   0, or the firewall is down from before the start until this
#                 many seconds after the service runs
#   plan_text     the plan on one line
soak_plan_round() {
  local seed="$1" round="$2" n="$3" hang="$4" i hung=-1
  soak_rng=$((((seed & 0x7fffffff) * 1000003 + round * 7919 + 17) & 0x7fffffff))
  for i in 1 2 3; do soak_rand 2; done
  soak_rand 5
  if [ "$REPLY" = 0 ]; then plan_end=kill; else plan_end=stop; fi
  soak_rand 6
  plan_dwell=$((2 + REPLY))
  soak_rand 3
  plan_pauses=$REPLY
  soak_rand 4
  plan_paused=0
  [ "$REPLY" = 0 ] && plan_paused=1
  # Drawn with the hang off too, so that --no-hang changes only that register.
  soak_rand 5
  if [ "$REPLY" = 0 ]; then
    soak_rand "$n"
    hung=$REPLY
  fi
  plan_kind=()
  plan_arg=()
  for ((i = 0; i < n; i++)); do
    soak_rand 100
    if [ "$i" = "$hung" ]; then
      plan_kind[i]=none
      [ "$hang" = 1 ] && plan_kind[i]=hang
      plan_arg[i]=
    elif [ "$REPLY" -lt 8 ]; then
      plan_kind[i]=refuse
      plan_arg[i]=
    elif [ "$REPLY" -lt 16 ]; then
      plan_kind[i]=slow
      soak_rand 4800
      plan_arg[i]=$((1200 + REPLY))
    elif [ "$REPLY" -lt 28 ]; then
      plan_kind[i]=runerr
      soak_rand 1000
      plan_arg[i]=$((-1 - REPLY))
    elif [ "$REPLY" -lt 36 ]; then
      plan_kind[i]=early
      soak_rand 5
      local early=$((1 + REPLY))
      soak_rand 100
      plan_arg[i]="$early $((-1 - REPLY))"
    else
      plan_kind[i]=none
      plan_arg[i]=
    fi
  done
  # The faults that take a round longer (a port away, a register switched on
  # late, the firewall down), drawn after the others and always all of them,
  # so that they change no other register's fault and a round's draws do not
  # depend on which of them came up. Never on the hung register, with the hang
  # off too, so that --no-hang still changes that register alone.
  local away late at for on down
  soak_rand 4
  away=$REPLY
  soak_rand "$n"
  [ "$away" = 0 ] && away=$REPLY || away=-1
  soak_rand 6
  at=$((3 + REPLY))
  soak_rand 11
  for=$((10 + REPLY))
  soak_rand 4
  late=$REPLY
  soak_rand "$n"
  [ "$late" = 0 ] && late=$REPLY || late=-1
  soak_rand 16
  on=$((5 + REPLY))
  soak_rand 5
  down=$REPLY
  soak_rand 5
  plan_fwdown=0
  [ "$down" = 0 ] && plan_fwdown=$((8 + REPLY))
  if [ "$away" -ge 0 ] && [ "$away" != "$hung" ]; then
    plan_kind[away]=away
    plan_arg[away]="$at $for"
  fi
  if [ "$late" -ge 0 ] && [ "$late" != "$hung" ] && [ "$late" != "$away" ]; then
    plan_kind[late]=late
    plan_arg[late]=$on
  fi
  # A reload in one round of three, drawn last so that it changes no other
  # draw: one register's TCPPort moved with the parameters-changed control,
  # then moved back. Only on a register that makes a context (its new one
  # shows), never the hung one, and not while the firewall is down.
  local reload
  soak_rand 3
  reload=$REPLY
  soak_rand "$n"
  plan_reload=-1
  if [ "$reload" = 0 ] && [ "$plan_fwdown" = 0 ] && [ "$REPLY" != "$hung" ]; then
    case "${plan_kind[REPLY]}" in none | slow | runerr | early) plan_reload=$REPLY ;; esac
  fi
  plan_text="end=$plan_end dwell=${plan_dwell}s pauses=$plan_pauses paused_at_end=$plan_paused"
  if [ "$plan_fwdown" -gt 0 ]; then plan_text+=" firewall=down(${plan_fwdown}s)"; else plan_text+=" firewall=up"; fi
  plan_text+=" faults="
  local f=""
  for ((i = 0; i < n; i++)); do
    [ "${plan_kind[i]}" = none ] && continue
    f+="${f:+,}COM$((i + 3)):${plan_kind[i]}"
    [ -n "${plan_arg[i]}" ] && f+="(${plan_arg[i]// //})"
  done
  plan_text+="${f:-none}"
  [ "$plan_reload" -ge 0 ] && plan_text+=" reload=COM$((plan_reload + 3))"
  return 0
}

# soak_plan_count KIND REGISTERS: REPLY = registers of the current plan with that fault.
soak_plan_count() {
  local i c=0
  for ((i = 0; i < $2; i++)); do [ "${plan_kind[i]}" = "$1" ] && c=$((c + 1)); done
  REPLY=$c
}

# soak_plan_slowest REGISTERS: REPLY = the longest init delay of the plan, ms.
soak_plan_slowest() {
  local i m=0
  for ((i = 0; i < $1; i++)); do
    [ "${plan_kind[i]}" = slow ] && [ "${plan_arg[i]}" -gt "$m" ] && m=${plan_arg[i]}
  done
  REPLY=$m
}

# soak_plan_events REGISTERS: the round's timed faults, one "MS WHAT COM" line
# each, MS counted from the service's RUNNING, in the order they come:
#   away COM   its port goes away (soak_port_marker made)
#   back COM   its port is back (the marker removed)
#   on COM     switched on (the marker, there since before the start, removed)
#   fwup -     the firewall runs again (netsh-down removed)
soak_plan_events() {
  local i at for
  {
    for ((i = 0; i < $1; i++)); do
      case "${plan_kind[i]}" in
        away)
          read -r at for <<<"${plan_arg[i]}"
          echo "$((at * 1000)) away $((i + 3))"
          echo "$(((at + for) * 1000)) back $((i + 3))"
          ;;
        late) echo "$((plan_arg[i] * 1000)) on $((i + 3))" ;;
      esac
    done
    [ "$plan_fwdown" -gt 0 ] && echo "$((plan_fwdown * 1000)) fwup -"
  } | sort -n -s -k1,1
}

# soak_port_marker COM: the file beside the simulator whose presence takes the
# register's port away; not named after the port, as Windows opens
# "COM3.anything" as the device.
soak_port_marker() { echo "soak-port-$1.off"; }

# soak_write_ctl FILE REGISTERS: the simulator's control file for the current
# plan, one section per register with a fault (registers from COM3 on).
soak_write_ctl() {
  local file="$1" n="$2" i
  {
    echo "# soak round: $plan_text"
    echo "init = ok"
    echo "run = block"
    for ((i = 0; i < n; i++)); do
      case "${plan_kind[i]}" in
        refuse) printf '[COM%d]\ninit = refuse\n' $((i + 3)) ;;
        slow) printf '[COM%d]\ninit_delay_ms = %d\n' $((i + 3)) "${plan_arg[i]}" ;;
        runerr) printf '[COM%d]\nrun = return\nrun_code = %d\n' $((i + 3)) "${plan_arg[i]}" ;;
        early)
          set -- ${plan_arg[i]}
          printf '[COM%d]\nrun_early = %d\nrun_code = %d\n' $((i + 3)) "$1" "$2"
          ;;
        hang) printf '[COM%d]\nrun = hang\n' $((i + 3)) ;;
        away | late) printf '[COM%d]\nabsent_while = %s\n' $((i + 3)) "$(soak_port_marker $((i + 3)))" ;;
      esac
    done
  } | sed 's/$/\r/' >"$file"
}

# ---- Firewall rules.

# soak_firewall_rules CALLS [RULES]: the rules the firewall holds, as sorted
# "name count" lines for every name ever named. From the RULES file when there
# is one (a "name count" or a bare name per rule); otherwise by replaying the
# recorded netsh calls in order: a delete removes every rule of its name, an add
# adds one more, as netsh does.
soak_firewall_rules() {
  local calls="$1" rules="${2:-}"
  if [ -n "$rules" ] && [ -f "$rules" ]; then
    {
      tr -d '\r' <"$calls" 2>/dev/null | sed -n 's/.*name=\([^ ]*\).*/\1 0/p'
      tr -d '\r' <"$rules" | awk 'NF == 1 { print $1, 1 } NF == 2 { print }'
    } | awk '{ n[$1] += $2 } END { for (k in n) print k, n[k] }' | sort
    return
  fi
  tr -d '\r' <"$calls" 2>/dev/null | awk '
    { name = ""; for (i = 1; i <= NF; i++) if ($i ~ /^name=/) name = substr($i, 6) }
    name == "" { next }
    / delete rule / { n[name] = 0 }
    / add rule / { n[name]++ }
    END { for (k in n) print k, n[k] }' | sort
}

# soak_netsh_count CALLS VERB NAME: REPLY = recorded calls of VERB for the rule NAME.
soak_netsh_count() {
  REPLY="$(tr -d '\r' 2>/dev/null <"$1" | grep -c " $2 rule name=$3\( \|\$\)")"
}

# ---- The simulator's trace.

# soak_trace_contexts TRACE SKIP: the contexts made after the trace's first
# SKIP lines, in the order made, one "COMn CTX DEINITS DEAD" line each: the
# register, the context's number, how often it was released, and how many of
# its runs returned as dead (its port away).
soak_trace_contexts() {
  tr -d '\r' 2>/dev/null <"$1" | tail -n +$(($2 + 1)) | awk '
    function ctx() { return match($0, / ctx=[^ ]*/) ? substr($0, RSTART + 5, RLENGTH - 5) : "" }
    /^varnok_api_init / && !/ result=null/ {
      c = match($0, / result=[0-9]+/) ? substr($0, RSTART + 8, RLENGTH - 8) : ""
      com = match($0, /"path":"COM[0-9]+"/) ? substr($0, RSTART + 8, RLENGTH - 9) : "?"
      made[++n] = c; of[c] = com; next
    }
    /^varnok_api_deinit / { deinit[ctx()]++; next }
    /^varnok_api_run / && / note=dead/ { dead[ctx()]++ }
    END { for (i = 1; i <= n; i++) print of[made[i]], made[i], deinit[made[i]] + 0, dead[made[i]] + 0 }'
}

# soak_trace_refused TRACE SKIP COM NOTE: REPLY = inits of register COM (a
# number) refused with NOTE after the trace's first SKIP lines.
soak_trace_refused() {
  REPLY="$(tr -d '\r' 2>/dev/null <"$1" | tail -n +$(($2 + 1)) |
    grep -a '^varnok_api_init .* result=null' | grep -aF "\"path\":\"COM$3\"" | grep -ac " note=$4 ")"
}

# soak_trace_misuse TRACE SKIP: the lines after the first SKIP that show a call
# the library should never have had: a context released while its run went on
# or whose document changed, a call on a context already released, a run or a
# release of no context (a stop of none is what a stop during an init sends).
soak_trace_misuse() {
  tr -d '\r' 2>/dev/null <"$1" | tail -n +$(($2 + 1)) |
    grep -aE ' note=(run-active|document-changed)| ctx=unknown |^varnok_api_(run|deinit) .* ctx=null ' || true
}

# ---- The state file the service publishes beside its executable.

# soak_state_value FILE SECTION KEY: REPLY = the key's value in that section
# ("" when the file, the section or the key is missing). UTF-8, CR LF.
soak_state_value() {
  REPLY="$(tr -d '\r' 2>/dev/null <"$1" | sed '1s/^\xef\xbb\xbf//' | awk -v s="[$2]" -v k="$3" '
    /^\[/ { in_s = ($0 == s); next }
    in_s && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }')"
}

# ---- The settings file (CR LF lines, as the soak writes it).

# soak_set_register_value FILE COM KEY VALUE: KEY=VALUE in section [COMn]
# (COM a number) and in no other; 1 when the section has no such key.
soak_set_register_value() {
  local file="$1" tmp="$1.soak-edit"
  awk -v s="[COM$2]" -v k="$3" -v v="$4" '
    { line = $0; sub(/\r$/, "", line) }
    line ~ /^\[/ { in_s = (line == s) }
    in_s && index(line, k "=") == 1 { print k "=" v "\r"; done = 1; next }
    { print }
    END { exit !done }' "$file" >"$tmp" || { rm -f "$tmp"; return 1; }
  mv "$tmp" "$file"
}

# ---- tovrikcfg status --json (one line of JSON).

# soak_status_up JSON COM: REPLY = the register's "Up" as the service's state
# record has it ("true" or "false"), "" when status lists no such register.
# Its row in "Registers" (ComNumber, then InSettings and Up), not the log's
# last start, whose rows have an Outcome after the ComNumber.
soak_status_up() {
  REPLY="$(tr -d '\r' <<<"$1" | grep -oE "\{\"ComNumber\":$2,\"InSettings\":(true|false),\"Up\":(true|false)" |
    head -n1 | sed 's/.*"Up"://')"
}

# soak_status_row JSON COM: REPLY = the register's row in "Registers", as it
# stands in the JSON ("" when there is none), for the evidence of a failure.
soak_status_row() {
  REPLY="$(tr -d '\r' <<<"$1" | grep -oE "\{\"ComNumber\":$2,\"InSettings\":[^}]*\}" | head -n1)"
}

# ---- The log across its rotated files.

# soak_log_files LOG: the log's files, oldest first: LOG.N.log ... LOG.1.log,
# then LOG itself; LOG.N (without .log) where one is left.
soak_log_files() {
  local log="$1" f k
  for f in "$log".*; do
    [ -f "$f" ] || continue
    k="${f#"$log".}"
    k="${k%.log}"
    case "$k" in '' | *[!0-9]*) continue ;; esac
    echo "$k $f"
  done | sort -k1,1nr | cut -d' ' -f2-
  [ -f "$log" ] && echo "$log"
  return 0
}

# soak_log_text LOG: every file of the log, oldest first, as one text with LF
# line ends; the service's Cyrillic lines come out as '?' (code page 1252) or in
# code page 1251, and the patterns below accept both.
soak_log_text() {
  local f
  soak_log_files "$1" | while IFS= read -r f; do tr -d '\r' <"$f"; done
}

# soak_log_last_run LOG: the lines after the log's last start banner.
soak_log_last_run() {
  soak_log_text "$1" | LC_ALL=C awk -v start_re="$soak_start_banner_re" '
    $0 ~ start_re { n = 0; delete line; next }
    { line[++n] = $0 }
    END { for (i = 1; i <= n; i++) print line[i] }'
}

# The banners, as the log holds them under code page 1252 and 1251.
soak_start_banner_re="  (\\?\\?\\?\\?\\?\\? \\?\\?\\?\\?\\?\\?|$(printf '\xc7\xe0\xef\xf3\xf1\xea \xf1\xeb\xf3\xe6\xe1\xfb'))\$"
soak_stop_banner_re="  (\\?\\?\\?\\?\\?\\?\\?\\?\\? \\?\\?\\?\\?\\?\\?|$(printf '\xce\xf1\xf2\xe0\xed\xee\xe2\xea\xe0 \xf1\xeb\xf3\xe6\xe1\xfb'))\$"

# soak_log_segments LOG: one line per start banner found in the log, oldest
# first, with what followed it up to the next banner:
#   "starting=COM3,COM4 stopbanner=N stopping=COM3,... released=N destroy=N"
# starting: the registers of "Starting varnok on COMn" lines, each at its first
# (a reload starts a register again); stopbanner: stop banners; stopping:
# "Stopping PPPService on COMn" lines after the stop banner (a reload's come
# before it); released: "release service context" lines; destroy: "Service
# Destroy" lines after the stop banner.
soak_log_segments() {
  soak_log_text "$1" | LC_ALL=C awk -v start_re="$soak_start_banner_re" -v stop_re="$soak_stop_banner_re" '
    function flush() {
      if (seg) printf "starting=%s stopbanner=%d stopping=%s released=%d destroy=%d\n",
        (starting == "" ? "-" : starting), stopbanner, (stopping == "" ? "-" : stopping), released, destroy
    }
    $0 ~ start_re { flush(); seg++; starting = ""; stopping = ""; stopbanner = 0; released = 0; destroy = 0; next }
    !seg { next }
    $0 ~ stop_re { stopbanner++; next }
    /TPPPServiceV2 Starting varnok on COM[0-9]+$/ {
      sub(/.*on /, "")
      if (!((seg, $0) in started)) { started[seg, $0] = 1; starting = starting (starting == "" ? "" : ",") $0 }
      next
    }
    /TPPPServiceV2 Stopping PPPService on COM[0-9]+$/ {
      sub(/.*on /, "")
      if (stopbanner) stopping = stopping (stopping == "" ? "" : ",") $0
      next
    }
    /TPPPServiceV2 release service context$/ { released++; next }
    /\] Service Destroy$/ { if (stopbanner) destroy++; next }
    END { flush() }'
}
