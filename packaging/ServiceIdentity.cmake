# tovrik_read_service_identity(HEADER PREFIX): sets PREFIX_kName for every
# "constexpr ... kName[] = u"text";" and "constexpr uint32_t kName = 123;" line
# of the header, so the package takes the service's identity from the same
# lines as the program. A line that is not understood stops the configure.
function(tovrik_read_service_identity header prefix)
  file(STRINGS ${header} lines REGEX "^constexpr ")
  foreach(line IN LISTS lines)
    if(line MATCHES "^constexpr char16_t (k[A-Za-z]+)\\[\\] = u\"(.*)\";$")
      set(name ${CMAKE_MATCH_1})
      # C++ escapes a backslash by doubling it.
      string(REPLACE "\\\\" "\\" value "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^constexpr uint32_t (k[A-Za-z]+) = ([0-9]+);$")
      set(name ${CMAKE_MATCH_1})
      set(value ${CMAKE_MATCH_2})
    else()
      message(FATAL_ERROR "${header}: cannot read \"${line}\"")
    endif()
    set(${prefix}_${name} "${value}" PARENT_SCOPE)
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
endfunction()
