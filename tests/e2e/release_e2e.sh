#!/bin/bash
# End-to-end tests of tovrikcfg status and of the release archive under Wine,
# with Wine's own service manager and the simulated network library.
#   release_e2e.sh SCENARIO ARCH PREFIX SERVICE_EXE VARNOK_DLL SVCCLIENT_EXE TOVRIKCFG_EXE [ARCHIVE]
# SCENARIO: status | package
# One wineserver is kept for the scenario and ended at the end; the service is
# uninstalled on every exit path (services.exe starts automatic services).
set -u
scenario="$1" arch="$2" prefix="$3" svc_exe="$4" varnok_dll="$5" client_exe="$6" cfg_exe="$7" archive="${8:-}"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$src/tests/e2e/lib/e2e.sh"
e2e_begin "release-$scenario"
export LC_ALL=C.UTF-8
loader="$(wine_loader "$arch")"

if [ "$scenario" = package ]; then
  app_win='C:\Program Files\Tovrik Release'
  app_dir="$prefix/drive_c/Program Files/Tovrik Release"
else
  app_win='C:\Program Files\Tovrik Status'
  app_dir="$prefix/drive_c/Program Files/Tovrik Status"
fi
log_file="$app_dir/tovrikservice.log"

w() { "$loader" "$@" </dev/null 2>>"$work/wine-stderr.txt"; }
svc() { w "$app_win\\tovriksvc.exe" "$@"; }
cfg() { w "$app_win\\tovrikcfg.exe" "$@"; }
# Removes whatever service of that name the prefix holds, from wherever it was installed.
uninstall_service() { w sc delete tovrikservice >/dev/null; }

cleanup() {
  local rc=$?
  trap - EXIT
  stop_and_uninstall >/dev/null 2>&1
  wine_prefix_down "$prefix"
  if [ "$rc" -ne 0 ]; then
    echo "== log:"; tail -40 "$log_file" 2>/dev/null
    echo "== simulator trace:"; tail -10 "$app_dir/varnok_sim.trace" 2>/dev/null
  fi
  exit "$rc"
}

# The prefix is shared with the service's own end-to-end tests (one at a time).
e2e_prefix_made "$loader" "$server"
wine_prefix_down "$prefix"
trap cleanup EXIT
e2e_server_start
cp "$client_exe" "$work/svcclient.exe"
stop_and_uninstall
rm -rf "$app_dir"
mkdir -p "$app_dir"

# status [--json]: output into $work/status.txt, exit status into $status_rc.
run_status() {
  cfg status "$@" >"$work/status.txt"
  status_rc=$?
  tr -d '\r' <"$work/status.txt" >"$work/status.lf" && mv "$work/status.lf" "$work/status.txt"
}
# Retries while the service's links are still coming up.
status_until() {  # TEXT [status args...]
  local text="$1" i
  shift
  for i in $(seq 1 50); do
    run_status "$@"
    grep -qF -- "$text" "$work/status.txt" && return 0
    sleep 0.2
  done
  fail "status never showed \"$text\": $(cat "$work/status.txt")"
}
expect_status() {  # TEXT
  grep -qF -- "$1" "$work/status.txt" || fail "status lacks \"$1\": $(cat "$work/status.txt")"
}

# Two registers; the simulator refuses the link of COM4 only.
scenario_status() {
  cp "$svc_exe" "$app_dir/tovriksvc.exe"
  cp "$cfg_exe" "$app_dir/tovrikcfg.exe"
  cp "$varnok_dll" "$app_dir/varnok.dll"
  printf 'refuse_path = COM4\n' >"$app_dir/varnok_sim.ctl"
  printf '[settings]\r\nLog=1\r\nAddFirewallRule=0\r\n' >"$app_dir/tovriksvc.ini"
  printf '[COM3]\r\nTCPPort=7101\r\nTCPPortKKT=7201\r\nSocksPort=7301\r\nIP=10.2.3.1\r\nIPKKT=10.2.3.2\r\nDNS=8.8.8.8\r\n' \
    >>"$app_dir/tovriksvc.ini"
  printf '[COM4]\r\nTCPPort=7102\r\nTCPPortKKT=7202\r\nSocksPort=7302\r\nIP=10.2.4.1\r\nIPKKT=10.2.4.2\r\nDNS=8.8.8.8\r\n' \
    >>"$app_dir/tovriksvc.ini"

  run_status
  [ "$status_rc" = 1 ] || fail "status of a missing service exited $status_rc"
  expect_status "Служба tovrikservice: не установлена"
  note "not installed: exit 1"

  svc /install /silent || fail "$(install_failure $?)"
  run_status
  [ "$status_rc" = 1 ] || fail "status of a stopped service exited $status_rc"
  expect_status "Служба tovrikservice: остановлена"
  expect_status "Исполняемый файл: $app_win\\tovriksvc.exe"
  expect_status "Файл настроек: $app_win\\tovriksvc.ini"
  expect_status "  COM3 TCPPort=7101 TCPPortKKT=7201 SocksPort=7301 IP=10.2.3.1 IPKKT=10.2.3.2 DNS=8.8.8.8"
  expect_status "Журнал: $app_win\\tovrikservice.log (включён)"
  # Wine's service manager accepts the recovery actions of /install, keeps
  # none of them and answers no query for them.
  expect_status "Действия при сбое: диспетчер служб их не сообщает"
  note "installed and stopped: exit 1, with executable, settings and registers"

  sc_start
  wait_state 4 running
  # The log gives the refused document; the state file, a second at most behind, the verdict.
  status_until "  COM4: библиотека отказала в инициализации связи"
  status_until "Итог: не запущены устройства COM4"
  [ "$status_rc" = 1 ] || fail "status with a refused register exited $status_rc"
  expect_status "Служба tovrikservice: работает, процесс "
  expect_status "  COM3: связь работает с "
  expect_status "  COM4: ждёт повторной попытки с "
  expect_status '"path":"COM4"'
  expect_status "Файл состояния: $app_win\\tovriksvc.state, записан "
  cat "$work/status.txt"
  run_status --json
  [ "$status_rc" = 1 ] || fail "status --json exited $status_rc"
  grep -qE '^\{"Service":"tovrikservice","State":"running","ProcessId":[0-9]+,' "$work/status.txt" ||
    fail "json: $(cat "$work/status.txt")"
  expect_status '{"ComNumber":3,"Outcome":"started","InSettings":true,'
  expect_status '{"ComNumber":4,"Outcome":"refused","InSettings":true,'
  expect_status '{"ComNumber":3,"InSettings":true,"Up":true,"State":"running",'
  expect_status '{"ComNumber":4,"InSettings":true,"Up":false,"State":"waiting to retry",'
  expect_status '"Up":false}'
  [ "$(wc -l <"$work/status.txt")" = 1 ] || fail "json is not one line"
  note "running with COM4 refused: exit 1, COM3 started and COM4 refused, in text and JSON"

  w sc stop tovrikservice >/dev/null
  wait_state 1 stopped
  wait_no_service_process
  run_status
  [ "$status_rc" = 1 ] || fail "status after the stop exited $status_rc"
  expect_status "Служба остановлена после этого запуска в "
  [ ! -e "$app_dir/tovriksvc.state" ] || fail "the state file outlived the stop"

  rm -f "$app_dir/varnok_sim.ctl"
  sc_start
  wait_state 4 running
  status_until "Итог: служба работает, все устройства запущены"
  [ "$status_rc" = 0 ] || fail "status with every register up exited $status_rc"
  expect_status "  COM4: связь работает с "
  note "every register up after a restart: exit 0"
  w sc stop tovrikservice >/dev/null
  wait_state 1 stopped
  wait_no_service_process
  svc /uninstall /silent || fail "uninstall failed"
}

# The archive unpacked into a folder with a blank, run from there.
scenario_package() {
  [ -f "$archive" ] || fail "no archive at $archive"
  (cd "$app_dir" && cmake -E tar xf "$archive") || fail "cannot unpack $archive"
  local files
  files="$(cd "$app_dir" && find . -type f | sort | tr '\n' ' ')"
  [ "$files" = "./guide-en.txt ./guide-ru.txt ./tovrikcfg.exe ./tovriksvc.exe ./tovriksvc.ini " ] ||
    fail "the archive holds: $files"
  note "unpacked $(basename "$archive"): $files"
  # The maker's library is not shipped; the simulator stands in for it.
  cp "$varnok_dll" "$app_dir/varnok.dll"

  svc /install /silent || fail "$(install_failure $?)"
  cfg check >"$work/check.txt" 2>&1 || fail "the sample file does not pass check: $(cat "$work/check.txt")"
  cfg add-auto --com 5 >"$work/add.txt" 2>"$work/add-err.txt" || fail "add-auto failed: $(cat "$work/add-err.txt")"
  # The sample's registers are comments: the first register takes the first port and addresses.
  grep -qF 'COM5 TCPPort=7777 TCPPortKKT=7778 SocksPort=1080 IP=192.168.1.1 IPKKT=192.168.1.2 DNS=8.8.8.8' \
    "$work/add.txt" || fail "add-auto printed: $(cat "$work/add.txt")"
  note "installed; add-auto --com 5 on the sample file"

  sc_start
  wait_state 4 running
  status_until "Итог: служба работает, все устройства запущены"
  [ "$status_rc" = 0 ] || fail "status exited $status_rc"
  local com
  expect_status "  COM5: связь работает с "
  for com in 3 4; do
    grep -qF "  COM$com:" "$work/status.txt" && fail "status shows a register of the sample's comments: COM$com"
  done
  cat "$work/status.txt"
  note "started: status shows COM5 up and none of the sample's commented registers, exit 0"

  # Uninstalled while it runs: the service is stopped with its own stop first,
  # so it is gone at once and can be installed again right away.
  svc /uninstall /silent || fail "uninstall of the running service failed"
  if sc_exists; then fail "service still there after uninstall"; fi
  [ "$(grep -ac 'Stopping PPPService on COM5' "$log_file")" = 1 ] || fail "the uninstall did not stop the service first"
  wait_no_service_process
  svc /install /silent || fail "install right after the uninstall failed"
  svc /uninstall /silent || fail "uninstall of the stopped service failed"
  if sc_exists; then fail "service still there after uninstall"; fi
  run_status
  [ "$status_rc" = 1 ] || fail "status after uninstall exited $status_rc"
  expect_status "Служба tovrikservice: не установлена"
  note "stopped and uninstalled"
}

"scenario_$scenario"
echo "PASS: $scenario"
