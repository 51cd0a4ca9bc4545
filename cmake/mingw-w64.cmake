# SPDX-License-Identifier: MIT
# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix: the
# posix thread model, which std::thread needs). Executables run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRIVO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRIVO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRIVO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${BRIVO_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BRIVO_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime (libstdc++, libgcc, winpthread) linked in, so that the
# executables run from any folder without the cross compiler's DLLs on wine's path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

