# tovrikcfg check on the release archive's sample settings file: it must pass
# with exit status 0, nothing on standard error and no warning, and must not
# be changed.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
set(settings "${WORK_DIR}/my folder/tovriksvc.ini")
file(MAKE_DIRECTORY "${WORK_DIR}/my folder")
file(COPY_FILE ${SAMPLE} "${settings}")
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${PROGRAM} --file "my folder/tovriksvc.ini" check
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "status ${status}\n--- stdout\n${out}--- stderr\n${err}---")
if(NOT status STREQUAL "0" OR NOT err STREQUAL "")
  message(FATAL_ERROR "check of the sample settings file did not pass\n${report}")
endif()
string(TOLOWER "${out}" lower)
if(lower MATCHES "предупрежд|warning")
  message(FATAL_ERROR "check warns about the sample settings file\n${report}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${settings}" ${SAMPLE} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "check changed the sample settings file")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
