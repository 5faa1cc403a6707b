# Helpers shared by the end-to-end scripts and the soak run. Source it first;
# it brings scripts/lib/wine.sh. Its functions use the script's prefix (the
# Wine prefix), server (the wineserver), work (the run's folder), log_file (the
# service's log), w (runs a Wine command of the scenario with its standard
# input closed) and, for stop_and_uninstall, uninstall_service.
. "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/wine.sh"

fail() {
  echo "FAIL: $*"
  exit 1
}
note() { echo "-- $*"; }

# e2e_begin WORK: Wine headless and quiet for $prefix, the server in $server,
# and an empty folder for the run's files, $prefix.work/WORK, in $work.
e2e_begin() {
  wine_env
  export WINEPREFIX="$prefix"
  server="$(wine_server)"
  work="$prefix.work/$1"
  rm -rf "$work"
  mkdir -p "$work"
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

# e2e_server_start [WINEDEBUG]: the run's own server, kept alive, its output
# away from any pipe of ctest; services.exe starts with the first command and
# keeps its standard error for every service process it starts.
e2e_server_start() {
  WINEDEBUG="${1:-$WINEDEBUG}" "$server" -p >/dev/null 2>&1 </dev/null
  w cmd.exe /c ver >/dev/null 9>&-
}

# register_section COM PORT: the settings section of a register whose ports
# and addresses come from its COM number and TCP port, CR LF line ends.
register_section() {
  printf '[COM%d]\r\nTCPPort=%d\r\nTCPPortKKT=%d\r\nSocksPort=%d\r\nIP=10.1.%d.1\r\nIPKKT=10.1.%d.2\r\nDNS=8.8.8.8\r\n' \
    "$1" "$2" $(($2 + 100)) $(($2 + 200)) "$1" "$1"
}
# document COM PORT: the link configuration document of that register.
document() {
  printf '{"handle_signals":false,"resender":{"host":"localhost","port":%d,"remote_port":%d,"socks_port":%d},"transport":{"type":"serial","path":"COM%d"},"ppp":{"our_ip":"10.1.%d.2","peer_ip":"10.1.%d.1","peer_dns":"8.8.8.8"}}' \
    "$2" $(($2 + 100)) $(($2 + 200)) "$1" "$1" "$1"
}
# traced TEXT: TEXT as Wine traces event-log entries, non-ASCII characters as
# \XXXX code units.
traced() {
  local s="$1" out="" ch code i
  for ((i = 0; i < ${#s}; i++)); do
    ch="${s:i:1}"
    code=$(printf '%d' "'$ch")
    if [ "$code" -lt 128 ]; then out+="$ch"; else out+="$(printf '\\%04x' "$code")"; fi
  done
  printf '%s\n' "$out"
}

# The service through the copy of svcclient.exe in the run's folder.
client() { w "$work/svcclient.exe" "$@"; }
sc_exists() { w sc query tovrikservice >/dev/null; }
# install_failure RC: the failure message of an install that exited RC (1 from
# the program, anything else from Wine) with what the service manager knows.
install_failure() {
  local q
  q="$(w sc query tovrikservice 2>&1 | tr -d '\r' | tr -s ' \n' ' ')"
  echo "install failed (exit $1; sc query: ${q:-nothing})"
}

# wait_state STATE NAME: waits up to 30 s for the service state STATE (a
# number); NAME says which in the failure.
wait_state() {
  client wait tovrikservice "$1" 30000 >"$work/wait.txt" || fail "service did not reach $2: $(cat "$work/wait.txt")"
}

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

# stop_and_uninstall: stops the service where one is installed, removes it
# with the script's uninstall_service and waits for its process to end.
stop_and_uninstall() {
  if sc_exists; then
    case "$(client query tovrikservice 2>/dev/null)" in
      *state=1\ *) ;;
      *) w sc stop tovrikservice >/dev/null; client wait tovrikservice 1 20000 >/dev/null ;;
    esac
    uninstall_service
    wait_no_service_process
  fi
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
