# mingw-w64 with the -posix thread model (std::thread, std::mutex) and a fully
# static runtime, so the .exe and .dll files need nothing beside them.
set(CMAKE_C_COMPILER ${TOVRIK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVRIK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVRIK_MINGW_TRIPLE}-windres)
set(CMAKE_MC_COMPILER ${TOVRIK_MINGW_TRIPLE}-windmc)
set(CMAKE_FIND_ROOT_PATH /usr/${TOVRIK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
