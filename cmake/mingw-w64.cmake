# Cross build for 64-bit Windows with Debian's MinGW-w64, the variant with
# POSIX threads (std::thread, std::mutex):
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTW_WITH_QT=OFF -DTW_WITH_BENCH=OFF ...
#
# TW_WINDOWS_DEPS names a prefix holding Windows builds of the dependencies
# (GoogleTest, the JSON headers); script/test-windows fills one.
# For the window program (script/package-windows):
#   -DTW_WINDOWS_QT=<Qt for Windows> -DTW_MINGW_SHARED_RUNTIME=ON
#   -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TW_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TW_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TW_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TW_MINGW_TRIPLET}-windres)

# Libraries and packages come from the MinGW root and the dependency prefix
# only, never from the build machine's own /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${TW_MINGW_TRIPLET})
if(TW_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TW_WINDOWS_DEPS})
endif()
# TW_WINDOWS_QT names Qt built for Windows (script/build-qt-windows); its
# tools (moc, uic, rcc) are the build machine's, found through QT_HOST_PATH.
if(TW_WINDOWS_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TW_WINDOWS_QT})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program is one self-contained .exe: no libgcc, libstdc++ or
# winpthread DLL to ship beside it, or for wine to look for. Qt's DLLs and
# the window program linked against them share one runtime instead
# (TW_MINGW_SHARED_RUNTIME): the runtime's DLLs ship beside them.
if(NOT TW_MINGW_SHARED_RUNTIME)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# Test discovery and CTest run the programs under wine where it is installed.
find_program(TW_WINE NAMES wine wine64)
if(TW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TW_WINE})
endif()
