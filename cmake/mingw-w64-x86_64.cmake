# Cross build for 64-bit Windows with Debian's MinGW-w64 (the posix-thread
# variant, which has std::thread and std::filesystem); the tests run under
# Wine. Use: cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_target x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_target}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_target}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The executables carry the C and C++ runtimes, so that no MinGW DLL is
# needed beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(TRACESYM_WINE NAMES wine wine64 PATHS /usr/lib/wine)
if(TRACESYM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TRACESYM_WINE})
endif()
