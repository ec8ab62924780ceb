# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers (the posix-thread variants, which Qt needs).
# TELLURA_QT_MINGW is the Qt for MinGW install folder and TELLURA_WINDOWS_DEPS the folder of the other libraries
# built for Windows (libimagequant); both are passed on the cmake command line by packaging/windows/build.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# try_compile projects see only what is listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TELLURA_QT_MINGW TELLURA_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TELLURA_QT_MINGW} ${TELLURA_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_PREFIX_PATH ${TELLURA_QT_MINGW} ${TELLURA_WINDOWS_DEPS})

# moc, rcc and uic come from Debian's own Qt of the same version.
set(QT_HOST_PATH /usr CACHE PATH "Qt host tools")
