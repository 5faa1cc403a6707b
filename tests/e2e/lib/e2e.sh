# Helpers shared by the end-to-end scripts. Source it after setting prefix
# (the Wine prefix), log_file (the service's log) and defining w (runs a Wine
# command of the scenario with its standard input closed).

fail() {
  echo "FAIL: $*"
  exit 1
}
note() { echo "-- $*"; }

# Linux ids of this prefix's service processes.
service_pids() { wine_service_pids "$prefix"; }

# wait_no_service_process [TENTHS]: waits until the service process has ended
# (it holds the log file open); 15 s unless told.
wait_no_service_process() {
  local i
  for i in $(seq 1 "${1:-150}"); do
    [ -z "$(service_pids)" ] && return 0
    sleep 0.1
  done
  fail "the service process did not end: $(service_pids)"
}

# sc start, once more when Wine's service manager refused the start before the
# service process ran (seen under load: error 1359). The wait that follows
# judges a start that ran the service.
sc_start() {
  local created
  created="$(grep -ac "Service Create" "$log_file" 2>/dev/null)"
  w sc start tovrikservice >/dev/null && return 0
  [ "$(grep -ac "Service Create" "$log_file" 2>/dev/null)" = "$created" ] || return 0
  note "the service manager refused the start before the service ran; once more"
  sleep 1
  w sc start tovrikservice >/dev/null
  return 0
}

# e2e_prefix_made LOADER SERVER: makes the prefix once (tests share it, one at
# a time) with the service manager's longer start timeout.
e2e_prefix_made() {
  local loader="$1" server="$2"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      WINEDEBUG=-all "$loader" wineboot -i >/dev/null 2>&1 </dev/null 9>&-
    fi
    WINEDEBUG=-all wine_service_start_timeout "$loader" "$prefix"
    "$server" -w >/dev/null 2>&1 </dev/null 9>&-
  ) 9>"$prefix.lock"
}
