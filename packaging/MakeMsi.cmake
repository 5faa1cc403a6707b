# Makes the installer package: wixl builds it from the WiX source, then
# msibuild adds what wixl cannot express. Run with cmake -P and the -D values
# the msi target passes (VERSION, SVC_EXE, CFG_EXE, OUT and the fixed ones).
get_filename_component(bin_dir ${OUT} DIRECTORY)
set(stage ${bin_dir}/msi-stage-${VERSION})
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
# removed, remembering whether it ran: type 34, a program run in a directory,
# immediate (Wine removes the older product at once, ahead of every deferred
# action, and does not tell it that it is being upgraded); it must succeed.
set(suspend_command "\"[INSTALLDIR]tovriksvc.exe\" /suspend")
# A service of our name that this product did not install (SERVICEIMAGE, from
# the package's registry search) stops the install before anything changes:
# type 19, an error that ends the install, right after the launch conditions.
set(held_message "A service named ${SERVICE_NAME} exists already and does not belong to this product (its program: [SERVICEIMAGE]). Remove it first (tovriksvc.exe /uninstall for one installed by hand), then install the package again.")
set(held_condition "SERVICEIMAGE AND NOT Installed AND NOT OLDERFOUND")
execute_process(
  COMMAND ${MSIBUILD} ${OUT}.tmp
          -q "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('SuspendForUpgrade', 34, 'INSTALLDIR', '${suspend_command}')"
          -q "INSERT INTO `CustomAction` (`Action`, `Type`, `Target`) VALUES ('ServiceNameHeldByAnotherProgram', 19, '${held_message}')"
          -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('ServiceNameHeldByAnotherProgram', '${held_condition}', 110)"
          -q "UPDATE `Component` SET `Attributes` = ${attr_settings} WHERE `Component` = 'Settings'"
          -q "UPDATE `InstallExecuteSequence` SET `Sequence` = 4990 WHERE `Action` = 'InstallServices'"
          -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('MsiConfigureServices', 'VersionNT >= 600', 5850)"
          -i ${stage}/MsiServiceConfigFailureActions.idt
          -i ${stage}/MsiServiceConfig.idt
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "msibuild failed (${rc})")
endif()
file(RENAME ${OUT}.tmp ${OUT})
