# The NT flavour: 32-bit Windows, cross-built with MinGW-w64 i686 and run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VANTOREL_MINGW_PREFIX i686-w64-mingw32)
# The -win32 compilers: the -posix thread model links winpthread, whose imports
# (GetTickCount64, the vectored exception handlers) NT 4.0 and 2000 lack. Nothing here uses a
# thread of the C++ library.
set(CMAKE_C_COMPILER ${VANTOREL_MINGW_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${VANTOREL_MINGW_PREFIX}-g++-win32)
set(CMAKE_RC_COMPILER ${VANTOREL_MINGW_PREFIX}-windres)
set(CMAKE_AR ${VANTOREL_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${VANTOREL_MINGW_PREFIX}-ranlib CACHE FILEPATH "")
set(VANTOREL_DLLTOOL ${VANTOREL_MINGW_PREFIX}-dlltool)
set(VANTOREL_OBJCOPY ${VANTOREL_MINGW_PREFIX}-objcopy)

# The programs run on a Pentium Pro or later: the toolchain's prebuilt runtime holds its
# instructions anyway, and nothing newer (MMX, SSE) is emitted. The driver is built for the i486
# (driver/nt/CMakeLists.txt): it links no runtime, and NT 4.0 runs on a 486.
set(CMAKE_C_FLAGS_INIT "-march=pentiumpro -mno-mmx -mno-sse")
set(CMAKE_CXX_FLAGS_INIT "-march=pentiumpro -mno-mmx -mno-sse")

set(CMAKE_FIND_ROOT_PATH /usr/${VANTOREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc and libstdc++ linked in: the programs need no DLL beyond the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest starts the cross-built programs under Wine, in the project's own prefix.
if(NOT DEFINED ENV{WINEPREFIX})
  set(VANTOREL_WINEPREFIX "$ENV{HOME}/.wine-vantorel")
else()
  set(VANTOREL_WINEPREFIX "$ENV{WINEPREFIX}")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${VANTOREL_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= wine)
