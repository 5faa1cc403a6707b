# Compiles go through ccache where it is installed (TOVRIK_CCACHE=OFF leaves it
# out). Paths below the source folder are hashed relative to it, so another
# clone of the tree on the same machine reuses the same cache entries.
option(TOVRIK_CCACHE "Compile through ccache when it is installed" ON)
if(TOVRIK_CCACHE)
  find_program(TOVRIK_CCACHE_PROGRAM ccache)
  if(TOVRIK_CCACHE_PROGRAM)
    # The sloppiness lets the test sources' precompiled header be cached too.
    set(_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true
                  CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
                  ${TOVRIK_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
  endif()
endif()
