# Windows executables built here run under Wine: CMake uses the wrapper as the
# cross-compiling emulator, so ctest drives the Windows builds like the native ones.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  # Cached, so that scripts given only a build folder (the soak run) find the
  # loader of its programs' bitness in its CMakeCache.txt.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(TOVRIK_WIN_ARCH x86_64 CACHE INTERNAL "Bitness of the Windows build's programs")
  else()
    set(TOVRIK_WIN_ARCH i686 CACHE INTERNAL "Bitness of the Windows build's programs")
  endif()
  set(TOVRIK_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix of this build's tests")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh;${TOVRIK_WIN_ARCH};${TOVRIK_WINEPREFIX}")
endif()
