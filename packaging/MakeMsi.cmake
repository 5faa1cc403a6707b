# Makes the installer package: wixl builds it from the WiX source, then
# msibuild adds what wixl cannot express. Run with cmake -P and the -D values
# the msi target passes (VERSION, SVC_EXE, CFG_EXE, OUT and the fixed ones;
# FAIL_LATE for a test package).
get_filename_component(bin_dir ${OUT} DIRECTORY)
# One folder per package: two packages of one version may be made at once.
get_filename_component(out_name ${OUT} NAME_WLE)
set(stage ${bin_dir}/msi-stage-${out_name})
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/bin ${stage}/text)
# wixl takes only paths relative to its source: everything is gathered here.
file(COPY ${SVC_EXE} ${CFG_EXE} DESTINATION ${stage}/bin)
file(COPY ${TEXT_DIR}/${SETTINGS_FILE} ${TEXT_DIR}/guide-ru.txt ${TEXT_DIR}/guide-en.txt DESTINATION ${stage}/text)
file(COPY ${WXS} DESTINATION ${stage})
get_filename_component(wxs_name ${WXS} NAME)
# Debug information stays in the build folder, as for the archive.
if(STRIP)
  execute_process(COMMAND ${STRIP} ${stage}/bin/tovriksvc.exe ${stage}/bin/tovrikcfg.exe)
endif()
execute_process(COMMAND ${WIXL} -a ${ARCH} -D Version=${VERSION} -o ${OUT}.tmp ${wxs_name}
                WORKING_DIRECTORY ${stage}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "wixl failed (${rc})")
endif()

# Component attributes: 16 permanent, 128 never overwrite, 256 64-bit.
if(WIN64)
  set(attr_settings 400)
else()
  set(attr_settings 144)
endif()
# The recovery actions, for the installer's own MsiConfigureServices (Windows
# Installer 5): event 1 at installation, 2 at reinstallation; actions 1 restart,
# 0 none; the flag (configuration type 4) counts a failed start as a failure.
file(WRITE ${stage}/MsiServiceConfigFailureActions.idt
  "MsiServiceConfigFailureActions\tName\tEvent\tResetPeriod\tRebootMessage\tCommand\tActions\tDelayActions\tComponent_\n"
  "s72\ts255\ti2\tI4\tL255\tL255\tS255\tS255\ts72\n"
  "MsiServiceConfigFailureActions\tMsiServiceConfigFailureActions\n"
  "Recovery\t${SERVICE_NAME}\t3\t${RESET_SECONDS}\t\t\t1[~]1[~]0\t${RESTART_DELAY_MS}[~]${RESTART_DELAY_MS}[~]0\tService\n")
file(WRITE ${stage}/MsiServiceConfig.idt
  "MsiServiceConfig\tName\tEvent\tConfigType\tArgument\tComponent_\n"
  "s72\ts255\ti2\ti4\tS0\ts72\n"
  "MsiServiceConfig\tMsiServiceConfig\n"
  "RecoveryOnFailedStart\t${SERVICE_NAME}\t3\t4\t1\tService\n")
# The installed (older) program stops its service before the older product is
# removed, recording that it ran: type 34 (a program run in a directory) +1024
# deferred +2048 not impersonated, so it runs as LocalSystem inside the
# transaction; it must succeed. Its rollback (+256, +64 whatever it returns)
# starts that service again when the upgrade fails: Windows has put the older
# product back by then. wixl writes a rollback action as an immediate one:
# SuspendOnRollback gets its type here (18 a program of the package +64 +256
# +1024 +2048).
set(suspend_command "\"[INSTALLDIR]tovriksvc.exe\" /suspend")
set(resume_command "\"[INSTALLDIR]tovriksvc.exe\" /resume")
set(upgrade_condition "OLDERFOUND AND NOT REMOVE~=\"ALL\"")
# A service of our name that this product did not install (SERVICEIMAGE, from
# the package's registry search) stops the install before anything changes:
# type 19, an error that ends the install, right after the launch conditions.
set(held_message "A service named ${SERVICE_NAME} exists already and does not belong to this product (its program: [SERVICEIMAGE]). Remove it first (tovriksvc.exe /uninstall for one installed by hand), then install the package again.")
set(held_condition "SERVICEIMAGE AND NOT Installed AND NOT OLDERFOUND")
# This or a newer version installed already: the same kind of error, named so
# that the installer's log tells this refusal apart.
set(newer_message "Velmora Tovrik service of this or a newer version is installed already: nothing to do. To install this version, remove the installed one first.")
set(newer_condition "SAMEORNEWERFOUND AND NOT Installed")
set(queries
  -q "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('SuspendForUpgrade', 3106, 'INSTALLDIR', '${suspend_command}')"
  -q "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('ResumeAfterFailedUpgrade', 3426, 'INSTALLDIR', '${resume_command}')"
  -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('ResumeAfterFailedUpgrade', '${upgrade_condition}', 1501)"
  -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('SuspendForUpgrade', '${upgrade_condition}', 1502)"
  -q "INSERT INTO `CustomAction` (`Action`, `Type`, `Target`) VALUES ('SameOrNewerVersionInstalled', 19, '${newer_message}')"
  -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('SameOrNewerVersionInstalled', '${newer_condition}', 30)"
  -q "INSERT INTO `CustomAction` (`Action`, `Type`, `Target`) VALUES ('ServiceNameHeldByAnotherProgram', 19, '${held_message}')"
  -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('ServiceNameHeldByAnotherProgram', '${held_condition}', 110)"
  -q "UPDATE `CustomAction` SET `Type` = 3410 WHERE `Action` = 'SuspendOnRollback'"
  -q "UPDATE `Component` SET `Attributes` = ${attr_settings} WHERE `Component` = 'Settings'"
  -q "UPDATE `InstallExecuteSequence` SET `Sequence` = 4990 WHERE `Action` = 'InstallServices'"
  -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('MsiConfigureServices', 'VersionNT >= 600', 5850)")
# For the tests only (FAIL_LATE): a package that fails on purpose late in the
# script, after the service's stop and the older product's removal and before
# the product is registered, to show what a failed upgrade leaves. The command
# interpreter is the system's own bitness: on a 64-bit system the 64-bit one
# (System64Folder), whatever the package's bitness, since the 32-bit one in
# SystemFolder does not run where 32-bit programs do not (wine64 on a kernel
# without them), and Wine then takes the action for a success.
if(FAIL_LATE)
  foreach(fail FailOnPurpose:SystemFolder:NOT\ VersionNT64:6050 FailOnPurpose64:System64Folder:VersionNT64:6051)
    string(REPLACE ":" ";" fail "${fail}")
    list(GET fail 0 fail_action)
    list(GET fail 1 fail_folder)
    list(GET fail 2 fail_condition)
    list(GET fail 3 fail_sequence)
    list(APPEND queries
      -q "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('${fail_action}', 3106, 'INSTALLDIR', '\"[${fail_folder}]cmd.exe\" /c exit 5')"
      -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('${fail_action}', '${fail_condition}', ${fail_sequence})")
  endforeach()
endif()
execute_process(
  COMMAND ${MSIBUILD} ${OUT}.tmp ${queries}
          -i ${stage}/MsiServiceConfigFailureActions.idt
          -i ${stage}/MsiServiceConfig.idt
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "msibuild failed (${rc})")
endif()
file(RENAME ${OUT}.tmp ${OUT})
