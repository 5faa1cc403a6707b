#!/bin/bash
# End-to-end test of the installer package under Wine's msiexec.
#   msi_e2e.sh ARCH PREFIX MSI NEXT_MSI VARNOK_DLL SVCCLIENT_EXE PREFIX2 VERSION NEXT_VERSION FAILING_MSI
# MSI is the package of this build (VERSION), NEXT_MSI the newer package of
# twins of the programs whose VERSIONINFO says NEXT_VERSION, FAILING_MSI the
# newer package made to fail late in its script; PREFIX2 a second prefix where
# /install installs the service for the comparison with the package. One
# wineserver per prefix, ended at the end.
set -u
arch="$1" prefix="$2" msi="$3" next_msi="$4" varnok_dll="$5" client_exe="$6" prefix2="$7"
version="$8" next_version="$9" failing_msi="${10}"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$src/tests/e2e/lib/e2e.sh"
e2e_begin msi
export LC_ALL=C.UTF-8
loader="$(wine_loader "$arch")"
if [ "$arch" = x86_64 ]; then pf='Program Files'; else pf='Program Files (x86)'; fi
app_win="C:\\$pf\\Tovrik"
app_dir="$prefix/drive_c/$pf/Tovrik"
log_file="$app_dir/tovrikservice.log"
# The folder an administrator chose at the first install.
custom_win='C:\Shop Apps\Tovrik'
custom_dir="$prefix/drive_c/Shop Apps/Tovrik"

w() { "$loader" "$@" </dev/null 2>>"$work/wine-stderr.txt"; }
cfg_win="$app_win"
cfg() { w "$cfg_win\\tovrikcfg.exe" "$@"; }
msiexec_logged() {  # NAME ARGS...: msiexec with its verbose log in $work/NAME.log
  local name="$1"
  shift
  w msiexec "$@" /qn /l*v "$work/$name.log" >"$work/$name.out"
}
# configure_and_start: the simulated library and two registers of add-auto in
# $cfg_win, the service started and its status read until both registers are up.
configure_and_start() {
  local dir="$1"
  cp "$varnok_dll" "$dir/varnok.dll"
  printf '[settings]\r\nLog=1\r\nAddFirewallRule=0\r\n' >"$dir/tovriksvc.ini"
  cfg add-auto --com 5 >"$work/add.txt" 2>&1 || fail "add-auto failed: $(cat "$work/add.txt")"
  cfg add-auto --com 6 >>"$work/add.txt" 2>&1 || fail "add-auto failed: $(cat "$work/add.txt")"
  sc_start
  wait_state 4 running
  for i in $(seq 1 50); do
    cfg status >"$work/status.txt" && break
    sleep 0.2
  done
  grep -qF "Итог: служба работает, все устройства запущены" "$work/status.txt" || fail "status: $(cat "$work/status.txt")"
}
# msiexec's 1603 (a fatal error during installation) as a Linux exit status
# shows it: the low eight bits.
fatal_exit=$((1603 & 255))
# wait_logged_version VERSION: until the newest start in the log shows VERSION.
wait_logged_version() {
  for i in $(seq 1 50); do
    [ "$(logged_version)" = "$1" ] && return 0
    sleep 0.2
  done
  fail "the log shows $(logged_version), not $1"
}

# The version the newest start wrote into the log ("version" after its banner;
# the caption with the version heads only a new log file).
logged_version() { grep -aoE ' version [0-9.]+' "$log_file" | tail -1 | sed 's/ version //'; }

cleanup() {
  local rc=$?
  trap - EXIT
  if sc_exists; then
    w sc stop tovrikservice >/dev/null 2>&1
    client wait tovrikservice 1 20000 >/dev/null 2>&1
    w sc delete tovrikservice >/dev/null 2>&1
  fi
  if [ "$rc" -ne 0 ]; then
    echo "== log:"; tail -20 "$log_file" 2>/dev/null; cp "$log_file" "$work/service.log" 2>/dev/null
    echo "== processes:"; ps -eo pid,etimes,args | grep -aiE 'tovrik|msiexec' | grep -v grep
  fi
  w msiexec /x "$next_msi" /qn >/dev/null 2>&1
  w msiexec /x "$failing_msi" /qn >/dev/null 2>&1
  w msiexec /x "$msi" /qn >/dev/null 2>&1
  rm -rf "$app_dir" "$custom_dir"
  wine_prefix_down "$prefix"
  wine_prefix_down "$prefix2"
  if [ "$rc" -ne 0 ]; then
    echo "== installer log (errors):"; grep -aiE 'error|return value 3' "$work"/*.log 2>/dev/null | tail -20
  fi
  exit "$rc"
}

e2e_prefix_made "$loader" "$server"
wine_prefix_down "$prefix"
# Product codes of every package of ours the prefix still has registered (a run
# that was cut short, or packages rebuilt since, each with a new product code):
# read from the saved registry, while no wineserver runs.
registered_products() {
  awk '/^\[/ { key = $0 } /^"DisplayName"="Velmora Tovrik service"/ && match(key, /\{[0-9A-Fa-f-]+\}/) {
    print substr(key, RSTART, RLENGTH) }' "$prefix/system.reg"
}
stale="$(registered_products)"
trap cleanup EXIT
e2e_server_start
cp "$client_exe" "$work/svcclient.exe"
if sc_exists; then w sc stop tovrikservice >/dev/null; client wait tovrikservice 1 20000 >/dev/null; w sc delete tovrikservice >/dev/null; fi
for product in $stale; do w msiexec /x "$product" /qn >/dev/null; done
rm -rf "$app_dir" "$custom_dir"
# A record that the service ran, left by a run cut short, would start the
# service at the first install.
w reg delete 'HKLM\Software\tovrikservice' /f >/dev/null 2>&1

# A service of our name held by another program: the install stops before it
# changes anything (no files, no product registered, the other service as it
# was), and the installer's log names the cause. Wine's own InstallServices
# takes an existing service for success; the package's check refuses it.
w sc create tovrikservice binPath= 'C:\Other\other.exe' >/dev/null || fail "sc create failed"
msiexec_logged held /i "$msi" && fail "the install over another program's service worked"
[ -e "$app_dir" ] && fail "the refused install left files: $(ls "$app_dir")"
w reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s | grep -qF 'Velmora Tovrik service' &&
  fail "the refused install left the product registered"
w reg query 'HKLM\SYSTEM\CurrentControlSet\Services\tovrikservice' /v ImagePath | grep -qF 'C:\Other\other.exe' ||
  fail "the refused install changed the other program's service"
grep -aqE 'ServiceNameHeldByAnotherProgram' "$work/held.log" && grep -aqF 'SERVICEIMAGE = C:\Other\other.exe' "$work/held.log" ||
  fail "the installer log does not name the cause"
w sc delete tovrikservice >/dev/null
note "install over another program's service refused, nothing left behind; the log names ServiceNameHeldByAnotherProgram and C:\\Other\\other.exe"

# Silent install: exit 0, nothing on the screen, the service installed and stopped.
msiexec_logged install /i "$msi" || fail "silent install exited $?"
[ -s "$work/install.out" ] && fail "silent install wrote: $(cat "$work/install.out")"
[ -f "$app_dir/tovriksvc.exe" ] && [ -f "$app_dir/tovrikcfg.exe" ] && [ -f "$app_dir/tovriksvc.ini" ] &&
  [ -f "$app_dir/guide-ru.txt" ] && [ -f "$app_dir/guide-en.txt" ] || fail "files missing: $(ls "$app_dir")"
case "$(client query tovrikservice)" in *state=1\ *) ;; *) fail "a first install started the service" ;; esac
note "silent install: exit 0, no output, programs, guides and sample settings in $app_win, service stopped"

w reg query 'HKLM\Software\Velmora\Tovrik' /v InstallDir | tr -d '\r' | grep -qF "$app_win\\" ||
  fail "the install folder is not recorded: $(w reg query 'HKLM\Software\Velmora\Tovrik' /v InstallDir 2>&1)"
# The sample runs no register: the registers are the administrator's, as the guide says.
configure_and_start "$app_dir"
[ "$(logged_version)" = "$version" ] || fail "the log of the first start shows $(logged_version), not $version"
note "add-auto twice, started, status: both registers up, log shows $version"

# Upgrade while running: stopped, replaced, settings and log kept, started again.
cp "$app_dir/tovriksvc.ini" "$work/settings.before"
msiexec_logged upgrade /i "$next_msi" || fail "upgrade exited $?"
wait_state 4 running
cmp -s "$work/settings.before" "$app_dir/tovriksvc.ini" || fail "the upgrade changed the settings file"
[ "$(grep -ac 'Stopping PPPService on COM5' "$log_file")" = 1 ] || fail "the upgrade did not stop the service"
[ "$(grep -ac 'Service Create' "$log_file")" -ge 2 ] || fail "the log was not kept"
wait_logged_version "$next_version"
note "upgrade: service stopped, settings byte for byte the same, log kept, running again as $next_version"

# The same or an older version is refused, with the reason in the log.
# Windows writes the launch condition's message into the log; Wine's msiexec
# writes only that the launch conditions failed, so there the message is
# looked for in the package itself.
msiexec_logged older /i "$msi"
rc=$?
[ "$rc" = "$fatal_exit" ] || fail "installing the older package over the newer one exited $rc, not 1603"
grep -aqE 'SameOrNewerVersionInstalled' "$work/older.log" || fail "the installer log does not name the refusal"
refusal="of this or a newer version is installed already"
msiinfo export "$msi" CustomAction | grep -a SameOrNewerVersionInstalled | grep -qF "$refusal" ||
  fail "no reason for the refusal in the package"
[ -f "$app_dir/tovrikcfg.exe" ] && w sc query tovrikservice | grep -q RUNNING || fail "the refused install changed the installed product"
note "older package refused: exit 1603, the log names SameOrNewerVersionInstalled, the installed one left running"

# Repair: programs back, settings untouched.
rm -f "$app_dir/tovrikcfg.exe"
# By the properties of a repair: Wine's msiexec /f fails (exit 1) whether given
# the package or the product code.
msiexec_logged repair /i "$next_msi" REINSTALL=ALL REINSTALLMODE=omus || fail "repair exited $?"
[ -f "$app_dir/tovrikcfg.exe" ] || fail "repair did not restore tovrikcfg.exe"
cmp -s "$work/settings.before" "$app_dir/tovriksvc.ini" || fail "the repair changed the settings file"
case "$(client query tovrikservice)" in *state=4\ *) ;; *) fail "the repair stopped the service" ;; esac
note "repair: missing program restored, settings unchanged, service still running"

# Removal: service, its registry values and programs gone; settings and log kept.
cp "$app_dir/tovriksvc.exe" "$work/tovriksvc.exe"
msiexec_logged remove /x "$next_msi" || fail "removal exited $?"
sc_exists && fail "service still there after removal"
# The switch that deletes the remembered firewall rules runs after the stop;
# its outcome is not the removal's.
grep -aqE 'Action start [0-9:]+: RemoveFirewallRules\.' "$work/remove.log" || fail "the removal did not run /removerules"
wait_no_service_process
w reg query 'HKLM\SYSTEM\CurrentControlSet\Services\Eventlog\Application\tovrikservice' >/dev/null 2>&1 &&
  fail "event-log source still there after removal"
[ -f "$app_dir/tovriksvc.exe" ] && fail "tovriksvc.exe still there after removal"
[ -f "$app_dir/tovriksvc.ini" ] && [ -f "$log_file" ] || fail "settings or log gone after removal: $(ls "$app_dir")"
note "removal: no service, no event-log source, programs gone, settings and log kept"

# The service the package installs is the one /install installs, value by value.
# Wine's sc has no qc: the service's key holds the same configuration.
describe() {  # PREFIX: the service's configuration and registry values as the system holds them
  WINEPREFIX="$1" "$loader" reg query 'HKLM\SYSTEM\CurrentControlSet\Services\tovrikservice' </dev/null 2>/dev/null |
    tr -d '\r' | grep -vE '^ +(WOW64|PreshutdownTimeout) '
  WINEPREFIX="$1" "$loader" reg query 'HKLM\SYSTEM\CurrentControlSet\Services\Eventlog\Application\tovrikservice' \
    </dev/null 2>/dev/null | tr -d '\r'
}
rm -rf "$app_dir"
msiexec_logged compare /i "$msi" || fail "install for the comparison exited $?"
describe "$prefix" >"$work/by-package.txt"
# An upgrade of a stopped service leaves it stopped.
msiexec_logged upgrade-stopped /i "$next_msi" || fail "upgrade of the stopped service exited $?"
case "$(client query tovrikservice)" in *state=1\ *) ;; *) fail "the upgrade started a service that was stopped" ;; esac
note "upgrade of a stopped service: still stopped"
w msiexec /x "$next_msi" /qn >/dev/null

# An install in a folder of the administrator's choosing, running, then an
# upgrade while it runs: the folder is found again and kept, the service runs
# the newer version; the removal takes the programs from that folder.
msiexec_logged custom /i "$msi" "INSTALLDIR=$custom_win" || fail "install into $custom_win exited $?"
[ -f "$custom_dir/tovriksvc.exe" ] || fail "the install into $custom_win left: $(ls "$custom_dir" "$app_dir" 2>&1)"
cfg_win="$custom_win" log_file="$custom_dir/tovrikservice.log"
configure_and_start "$custom_dir"
cp "$custom_dir/tovriksvc.ini" "$work/settings.custom"
msiexec_logged upgrade-custom /i "$next_msi" || fail "the upgrade in $custom_win exited $?"
wait_state 4 running
wait_logged_version "$next_version"
[ -f "$custom_dir/tovriksvc.exe" ] && [ ! -e "$app_dir/tovriksvc.exe" ] || fail "the upgrade left the folder $custom_win"
cmp -s "$work/settings.custom" "$custom_dir/tovriksvc.ini" || fail "the upgrade changed the settings file"
note "install into $custom_win, running, upgraded: running $next_version from the same folder, settings kept"
msiexec_logged remove-custom /x "$next_msi" || fail "removal from $custom_win exited $?"
sc_exists && fail "service still there after removal"
wait_no_service_process
[ -e "$custom_dir/tovriksvc.exe" ] || [ -e "$custom_dir/tovrikcfg.exe" ] && fail "programs left in $custom_win: $(ls "$custom_dir")"
[ -f "$custom_dir/tovriksvc.ini" ] || fail "the settings went with the removal from $custom_win"
note "removal from $custom_win: service and programs gone, settings kept"
cfg_win="$app_win" log_file="$app_dir/tovrikservice.log"

# An upgrade that fails after the service's stop, then its retry with the good
# package: the service runs the newer version at the end. (Windows puts the
# older product back and starts it; Wine removed it for good and leaves the
# record that the service ran to the retry.)
msiexec_logged install-again /i "$msi" || fail "install before the failing upgrade exited $?"
configure_and_start "$app_dir"
msiexec_logged failing /i "$failing_msi"
rc=$?
# Windows ends a failed deferred action with 1603; Wine's msiexec with 1627.
[ "$rc" = "$fatal_exit" ] || [ "$rc" = $((1627 & 255)) ] || fail "the failing upgrade exited $rc, not 1603"
# Failed where it was made to fail, not elsewhere: the last line of the action
# is its run in the script, "Return value 3" on Windows, 0 on Wine (which
# writes whether it succeeded).
fail_end="$(grep -aE 'Action ended .*: FailOnPurpose(64)?\. Return value' "$work/failing.log" | tail -1 | tr -d '\r')"
case "$fail_end" in
  *'Return value 3.' | *'Return value 0.') ;;
  *) fail "the failing upgrade did not fail at its FailOnPurpose action: ${fail_end:-not run}" ;;
esac
grep -aqE 'SuspendForUpgrade\. Return value 1' "$work/failing.log" || fail "the failing upgrade did not stop the service first"
grep -aqE 'ResumeAfterFailedUpgrade\. Return value' "$work/failing.log" || fail "the failed upgrade was not rolled back"
note "upgrade failed on purpose after the stop: exit $rc, rolled back; service: $(client query tovrikservice 2>&1 | tr -d '\r')"
msiexec_logged retry /i "$next_msi" || fail "the retry of the upgrade exited $?"
wait_state 4 running
wait_logged_version "$next_version"
note "retry with the good package: running $next_version"
w msiexec /x "$next_msi" /qn >/dev/null
(
  export WINEPREFIX="$prefix2"
  [ -f "$prefix2/system.reg" ] || WINEDEBUG=-all "$loader" wineboot -i >/dev/null 2>&1 </dev/null
  app2="$prefix2/drive_c/$pf/Tovrik"
  mkdir -p "$app2"
  cp "$work/tovriksvc.exe" "$app2/"
  "$loader" "$app_win\\tovriksvc.exe" /install /silent </dev/null 2>/dev/null
  describe "$prefix2" >"$work/by-install.txt"
  "$loader" "$app_win\\tovriksvc.exe" /uninstall /silent </dev/null 2>/dev/null
)
grep -q 'ImagePath' "$work/by-package.txt" || fail "no service configuration: $(cat "$work/by-package.txt")"
diff "$work/by-package.txt" "$work/by-install.txt" >"$work/compare.diff" ||
  fail "package and /install differ: $(cat "$work/compare.diff")"
note "package and /install: the same service configuration and registry values"
cat "$work/by-package.txt"
echo "PASS: msi"
