# Compiler settings shared by every target of the project.

add_library(tovrik_options INTERFACE)
target_compile_features(tovrik_options INTERFACE cxx_std_17)

if(MSVC)
  target_compile_options(tovrik_options INTERFACE /W4 /utf-8)
else()
  target_compile_options(tovrik_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
endif()

if(WIN32)
  # Wide Win32 API everywhere; Windows 7 is the oldest system the service runs on.
  target_compile_definitions(tovrik_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                             _WIN32_WINNT=0x0601)
endif()

if(TOVRIK_SANITIZE)
  target_compile_options(tovrik_options INTERFACE -fsanitize=${TOVRIK_SANITIZE} -fno-omit-frame-pointer
                         -fno-sanitize-recover=all)
  target_link_options(tovrik_options INTERFACE -fsanitize=${TOVRIK_SANITIZE})
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_version.h.in ${CMAKE_BINARY_DIR}/generated/build_version.h @ONLY)
target_include_directories(tovrik_options INTERFACE ${CMAKE_BINARY_DIR}/generated)
