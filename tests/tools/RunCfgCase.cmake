# Runs one case of tovrikcfg. A case folder holds:
#   args            the arguments, one per line
#   input.ini       the settings file before, placed as "my folder/tovriksvc.ini"
#                   (input_is_folder instead: a folder of that name)
#   status          the expected exit status
#   stdout.txt, stderr.txt   expected outputs (absent: empty); a variant named
#                   stdout.<platform>.txt / stderr.<platform>.txt wins when present
#   expected.ini    the file afterwards; absent: unchanged (or still missing)
#   expected_from   the name of another case whose status and outputs are expected
#                   (several spellings of one request)
# Expected texts use LF; Windows writes CR LF to pipes.
cmake_minimum_required(VERSION 3.25)

function(fail what)
  message(FATAL_ERROR "${CASE_DIR}: ${what}")
endfunction()

function(expected_text kind out)
  set(text "")
  if(EXISTS ${EXPECTED_DIR}/${kind}.${PLATFORM}.txt)
    file(READ ${EXPECTED_DIR}/${kind}.${PLATFORM}.txt text)
  elseif(EXISTS ${EXPECTED_DIR}/${kind}.txt)
    file(READ ${EXPECTED_DIR}/${kind}.txt text)
  endif()
  if(PLATFORM STREQUAL "windows")
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  # Compared as hexadecimal bytes: file(READ) as text drops carriage returns.
  file(WRITE ${WORK_DIR}/expected_${kind} "${text}")
  file(READ ${WORK_DIR}/expected_${kind} hex HEX)
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

set(EXPECTED_DIR ${CASE_DIR})
if(EXISTS ${CASE_DIR}/expected_from)
  file(STRINGS ${CASE_DIR}/expected_from other LIMIT_COUNT 1)
  get_filename_component(EXPECTED_DIR ${CASE_DIR}/../${other} ABSOLUTE)
endif()

file(REMOVE_RECURSE ${WORK_DIR})
set(folder "${WORK_DIR}/my folder")
file(MAKE_DIRECTORY "${folder}")
set(settings "${folder}/tovriksvc.ini")
if(EXISTS ${CASE_DIR}/input.ini)
  file(COPY_FILE ${CASE_DIR}/input.ini "${settings}")
elseif(EXISTS ${CASE_DIR}/input_is_folder)
  file(MAKE_DIRECTORY "${settings}")
endif()

file(STRINGS ${CASE_DIR}/args args ENCODING UTF-8)
string(REPLACE "|" ";" emulator "${EMULATOR}")
# Through files: output variables would have their line ends normalised.
execute_process(COMMAND ${emulator} ${PROGRAM} ${args}
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE status OUTPUT_FILE ${WORK_DIR}/stdout ERROR_FILE ${WORK_DIR}/stderr)
file(READ ${WORK_DIR}/stdout stdout)
file(READ ${WORK_DIR}/stderr stderr)
file(READ ${WORK_DIR}/stdout stdout_hex HEX)
file(READ ${WORK_DIR}/stderr stderr_hex HEX)

file(READ ${EXPECTED_DIR}/status expected_status)
string(STRIP "${expected_status}" expected_status)
expected_text(stdout expected_stdout)
expected_text(stderr expected_stderr)
set(report "status ${status}\n--- stdout\n${stdout}--- stderr\n${stderr}---")
if(NOT status STREQUAL expected_status)
  fail("exit status ${status}, expected ${expected_status}\n${report}")
endif()
if(NOT stdout_hex STREQUAL expected_stdout)
  fail("standard output differs; expected (hex):\n${expected_stdout}\n${report}")
endif()
if(NOT stderr_hex STREQUAL expected_stderr)
  fail("standard error differs; expected (hex):\n${expected_stderr}\n${report}")
endif()

if(EXISTS ${CASE_DIR}/expected.ini)
  set(want ${CASE_DIR}/expected.ini)
elseif(EXISTS ${CASE_DIR}/input.ini)
  set(want ${CASE_DIR}/input.ini)
else()
  set(want "")
endif()
if(EXISTS ${CASE_DIR}/input_is_folder)
  if(NOT IS_DIRECTORY "${settings}")
    fail("the folder in place of the settings file was replaced")
  endif()
elseif(want STREQUAL "")
  if(EXISTS "${settings}")
    fail("a settings file was created")
  endif()
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${settings}" ${want} RESULT_VARIABLE differs)
  if(differs)
    file(READ "${settings}" got)
    fail("the settings file differs from ${want}:\n${got}\n${report}")
  endif()
endif()
# Nothing else may be left in the folder (a temporary of the save, say).
file(GLOB left RELATIVE "${folder}" "${folder}/*")
if(NOT left STREQUAL "" AND NOT left STREQUAL "tovriksvc.ini")
  fail("left in the folder: ${left}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
