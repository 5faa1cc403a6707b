# Windows resources of the project's executables and DLLs:
#   tovrik_add_windows_resources(target [DESCRIPTION text] [VERSION a.b.c.d] [EXTRA_RC file.rc ...]
#                                [EXTRA_DEPENDS file ...])
# gives the target a VERSIONINFO with the CMake project version (or VERSION) as
# its file version, an application manifest (asInvoker) and the string table the log
# reads its version caption from. EXTRA_RC files (message tables, icons) are
# included into the same resource script, so the target has one resource object;
# EXTRA_DEPENDS names the files they pull in (a message table's binaries), so
# that a changed one compiles the resources again.
# Does nothing on other platforms.
include_guard(GLOBAL)

set(TOVRIK_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})

function(tovrik_add_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(R "" "DESCRIPTION;VERSION" "EXTRA_RC;EXTRA_DEPENDS" ${ARGN})
  if(NOT R_VERSION)
    set(R_VERSION ${PROJECT_VERSION})
  endif()
  string(REPLACE "." ";" parts "${R_VERSION}")
  list(LENGTH parts count)
  if(NOT count EQUAL 4)
    message(FATAL_ERROR "${target}: version ${R_VERSION} is not of four numbers")
  endif()
  list(GET parts 0 TOVRIK_RC_V1)
  list(GET parts 1 TOVRIK_RC_V2)
  list(GET parts 2 TOVRIK_RC_V3)
  list(GET parts 3 TOVRIK_RC_V4)
  set(TOVRIK_RC_VERSION ${R_VERSION})
  # Kept for a twin of the target (tovrik_add_version_twin).
  set_target_properties(${target} PROPERTIES TOVRIK_RC_DESCRIPTION "${R_DESCRIPTION}" TOVRIK_RC_EXTRA "${R_EXTRA_RC}"
                                             TOVRIK_RC_EXTRA_DEPENDS "${R_EXTRA_DEPENDS}")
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
            ${R_EXTRA_RC} ${R_EXTRA_DEPENDS}
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  set_source_files_properties(${object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${target} PRIVATE ${object})
  target_compile_definitions(${target} PRIVATE TOVRIK_HAS_STRING_TABLE=1)
endfunction()

# tovrik_add_version_twin(twin OF target OBJECTS objlib VERSION a.b.c.d DIRECTORY dir)
# makes twin, the same program as target linked from the same object library
# objlib, with VERSION in its VERSIONINFO and the target's file name, in dir:
# a newer build of a program without a second compile of its sources.
function(tovrik_add_version_twin twin)
  cmake_parse_arguments(T "" "OF;OBJECTS;VERSION;DIRECTORY" "" ${ARGN})
  get_target_property(output_name ${T_OF} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${T_OF})
  endif()
  get_target_property(gui ${T_OF} WIN32_EXECUTABLE)
  add_executable(${twin})
  target_link_libraries(${twin} PRIVATE ${T_OBJECTS})
  set_target_properties(${twin} PROPERTIES OUTPUT_NAME ${output_name} WIN32_EXECUTABLE "${gui}"
                                           RUNTIME_OUTPUT_DIRECTORY ${T_DIRECTORY})
  get_target_property(link_options ${T_OF} LINK_OPTIONS)
  if(link_options)
    target_link_options(${twin} PRIVATE ${link_options})
  endif()
  get_target_property(deps ${T_OF} MANUALLY_ADDED_DEPENDENCIES)
  if(deps)
    add_dependencies(${twin} ${deps})
  endif()
  get_target_property(description ${T_OF} TOVRIK_RC_DESCRIPTION)
  get_target_property(extra ${T_OF} TOVRIK_RC_EXTRA)
  if(NOT extra)
    set(extra "")
  endif()
  get_target_property(extra_depends ${T_OF} TOVRIK_RC_EXTRA_DEPENDS)
  if(NOT extra_depends)
    set(extra_depends "")
  endif()
  tovrik_add_windows_resources(${twin} DESCRIPTION "${description}" VERSION ${T_VERSION} EXTRA_RC ${extra}
                               EXTRA_DEPENDS ${extra_depends})
endfunction()
