# Windows resources of the project's executables and DLLs:
#   tovrik_add_windows_resources(target [DESCRIPTION text] [EXTRA_RC file.rc ...])
# gives the target a VERSIONINFO with the CMake project version as its file
# version, an application manifest (asInvoker) and the string table the log
# reads its version caption from. EXTRA_RC files (message tables, icons) are
# included into the same resource script, so the target has one resource object.
# Does nothing on other platforms.
include_guard(GLOBAL)

set(TOVRIK_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})

function(tovrik_add_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(R "" "DESCRIPTION" "EXTRA_RC" ${ARGN})
  get_target_property(type ${target} TYPE)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(TOVRIK_RC_NAME ${output_name})
  if(type STREQUAL "EXECUTABLE")
    set(TOVRIK_RC_FILETYPE "VFT_APP")
    set(TOVRIK_RC_MANIFEST_ID 1)  # CREATEPROCESS_MANIFEST_RESOURCE_ID
    set(TOVRIK_RC_FILENAME "${output_name}.exe")
  else()
    set(TOVRIK_RC_FILETYPE "VFT_DLL")
    set(TOVRIK_RC_MANIFEST_ID 2)  # ISOLATIONAWARE_MANIFEST_RESOURCE_ID
    set(TOVRIK_RC_FILENAME "${output_name}.dll")
  endif()
  if(R_DESCRIPTION)
    set(TOVRIK_RC_DESCRIPTION "${R_DESCRIPTION}")
  else()
    set(TOVRIK_RC_DESCRIPTION "${output_name}")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(TOVRIK_RC_MANIFEST ${dir}/${target}.manifest)
  set(TOVRIK_RC_EXTRA "")
  foreach(extra IN LISTS R_EXTRA_RC)
    get_filename_component(extra ${extra} ABSOLUTE)
    string(APPEND TOVRIK_RC_EXTRA "#include \"${extra}\"\n")
  endforeach()
  configure_file(${TOVRIK_RESOURCES_DIR}/TovrikManifest.xml.in ${TOVRIK_RC_MANIFEST} @ONLY)
  configure_file(${TOVRIK_RESOURCES_DIR}/TovrikResources.rc.in ${dir}/${target}.rc @ONLY)

  # windres is run directly: the compile options of C++ targets must not reach it,
  # and -c 65001 makes it read the script as UTF-8.
  set(object ${dir}/${target}.res.obj)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -c 65001 --input-format=rc --output-format=coff
            -I ${PROJECT_SOURCE_DIR}/src -I ${dir} ${dir}/${target}.rc ${object}
    DEPENDS ${dir}/${target}.rc ${TOVRIK_RC_MANIFEST} ${PROJECT_SOURCE_DIR}/src/diagnostics/LogResources.h
            ${R_EXTRA_RC}
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  set_source_files_properties(${object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${target} PRIVATE ${object})
  target_compile_definitions(${target} PRIVATE TOVRIK_HAS_STRING_TABLE=1)
endfunction()
