# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (POSIX
# threads, for std::thread and std::mutex). The libraries come from the cache
# scripts/windows/toolchain.sh fills; Qt's host tools (moc, uic, rcc) from
# the Linux Qt in /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OMBROLEX_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OMBROLEX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OMBROLEX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${OMBROLEX_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${OMBROLEX_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${OMBROLEX_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# The toolchain file is read again for every try_compile: keep the cache in
# the environment so those runs see it too.
if(NOT DEFINED OMBROLEX_WINDOWS_CACHE)
    if(DEFINED ENV{OMBROLEX_WINDOWS_CACHE})
        set(OMBROLEX_WINDOWS_CACHE "$ENV{OMBROLEX_WINDOWS_CACHE}")
    else()
        set(OMBROLEX_WINDOWS_CACHE "$ENV{HOME}/.cache/ombrolex-windows")
    endif()
endif()
set(ENV{OMBROLEX_WINDOWS_CACHE} "${OMBROLEX_WINDOWS_CACHE}")
set(OMBROLEX_WINDOWS_PREFIX "${OMBROLEX_WINDOWS_CACHE}/mingw")

set(CMAKE_FIND_ROOT_PATH "${OMBROLEX_WINDOWS_PREFIX}" "/usr/${OMBROLEX_MINGW_TRIPLET}")
list(APPEND CMAKE_PREFIX_PATH "${OMBROLEX_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for the Windows libraries, never for Linux's; they are
# static, so with what they link in turn (libzip's zlib and bcrypt).
set(PKG_CONFIG_ARGN --static)
set(ENV{PKG_CONFIG_LIBDIR} "${OMBROLEX_WINDOWS_PREFIX}/lib/pkgconfig:${OMBROLEX_WINDOWS_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Qt's host tools of the same version, from Debian's Qt.
if(NOT DEFINED QT_HOST_PATH)
    set(QT_HOST_PATH "/usr" CACHE PATH "")
    set(QT_HOST_PATH_CMAKE_DIR "/usr/lib/x86_64-linux-gnu/cmake" CACHE PATH "")
endif()
