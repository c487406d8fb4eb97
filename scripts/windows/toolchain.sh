#!/usr/bin/env bash
# Builds the libraries the Windows program needs, for x86_64-w64-mingw32, into
# a cache outside the repository (once per machine; a later run reuses every
# component whose stamp is there):
#   ${OMBROLEX_WINDOWS_CACHE:-$HOME/.cache/ombrolex-windows}/mingw
# Sources: Debian bookworm's source packages (through a private deb-src list;
# the machine's own apt sources stay untouched) and the Qt Charts and Qt Svg
# tarballs in OMBROLEX_WINDOWS_SOURCES.
#
# The Debian packages the build needs are installed first (those missing).
#
#   scripts/windows/toolchain.sh              every component not yet built
#   scripts/windows/toolchain.sh libzip ...   only these (again, if stamped)
#   scripts/windows/toolchain.sh --check      exit 0 when every one is built
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cache="${OMBROLEX_WINDOWS_CACHE:-$HOME/.cache/ombrolex-windows}"
tarballs="${OMBROLEX_WINDOWS_SOURCES:-$repo/../shared/windows}"
jobs="${OMBROLEX_WINDOWS_JOBS:-2}"

triplet=x86_64-w64-mingw32
prefix="$cache/mingw"
src="$cache/src"
build="$cache/build"
stamps="$cache/stamps"
all_components=(sources icu qtbase qtsvg qtcharts translations libtomcrypt sqlcipher libzip libsodium libxlsxwriter cpphttplib)
if [ "${1:-}" = --check ]; then
    for component in "${all_components[@]}"; do
        [ -f "$stamps/$component" ] || exit 1
    done
    exit 0
fi
"$repo/scripts/windows/install-deps.sh"
export OMBROLEX_WINDOWS_CACHE="$cache"
mkdir -p "$prefix" "$src" "$build" "$stamps"

# The Qt builds keep referring to their toolchain file: give them a copy
# that lives as long as the cache does.
cp "$repo/cmake/windows-mingw.cmake" "$cache/windows-mingw.cmake"
toolchain="$cache/windows-mingw.cmake"

export CC="$triplet-gcc-posix" CXX="$triplet-g++-posix"
export AR="$triplet-gcc-ar-posix" RANLIB="$triplet-gcc-ranlib-posix"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
run() { nice -n 10 "$@"; }

# --- sources --------------------------------------------------------------

debian_packages=(qt6-base icu libtomcrypt sqlcipher libzip libsodium libxlsxwriter cpp-httplib)

fetch_sources() {
    local apt="$cache/apt"
    mkdir -p "$apt/sources" "$apt/lists/partial" "$apt/cache/archives/partial"
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\nTypes: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\nTypes: deb-src\nURIs: http://deb.debian.org/debian-security\nSuites: bookworm-security\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        > "$apt/sources/bookworm-src.sources"
    local options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources"
                   -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
    apt-get "${options[@]}" update -qq
    (cd "$src" && apt-get "${options[@]}" source -qq "${debian_packages[@]}" >/dev/null)
    # The archive has lost qt6-translations' tarballs at times (404): the
    # translations then come from Debian's built package of the same version.
    (cd "$src" && apt-get "${options[@]}" source -qq qt6-translations >/dev/null 2>&1) \
        || echo "qt6-translations source not available; using the installed qt6-translations-l10n"
    (cd "$src" && for tarball in "$tarballs"/qtcharts-everywhere-src-6.4.2.tar.xz "$tarballs"/qtsvg-everywhere-src-6.4.2.tar.xz; do
        tar xf "$tarball"
    done)
}

# The unpacked folder of a Debian source package, e.g. "icu" -> src/icu-72.1
source_dir() {
    local dir
    dir="$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | sort | tail -1)"
    [ -n "$dir" ] || { echo "no source for $1 in $src" >&2; exit 1; }
    echo "$dir"
}

fresh_config_scripts() {
    local scripts=/usr/share/misc
    [ -f $scripts/config.sub ] || scripts="$(ls -d /usr/share/automake-*/ | tail -1)"
    find "$1" -name config.sub -exec cp $scripts/config.sub {} \;
    find "$1" -name config.guess -exec cp $scripts/config.guess {} \;
}

# --- components -----------------------------------------------------------

build_icu() {
    local source host
    source="$(source_dir icu)/source"
    fresh_config_scripts "$source"
    # ICU's cross build runs its data tools from a host build of the same source.
    host="$build/icu-host"
    rm -rf "$host" && mkdir -p "$host"
    (cd "$host" && CC=gcc CXX=g++ AR=ar RANLIB=ranlib run "$source/configure" --disable-tests --disable-samples -q \
        && run make -j"$jobs" -s)
    rm -rf "$build/icu" && mkdir -p "$build/icu"
    (cd "$build/icu" && run "$source/configure" --host=$triplet --with-cross-build="$host" --prefix="$prefix" \
            --enable-shared --disable-static --disable-tests --disable-samples --disable-extras -q \
        && run make -j"$jobs" -s && make -s install)
    # Programs find their DLLs beside them or on PATH, not in lib/.
    mv -f "$prefix"/lib/icu*.dll "$prefix/bin/" 2>/dev/null || true
}

build_qtbase() {
    local source
    source="$(source_dir qt6-base)"
    # An interrupted build goes on where it stopped: it is the long one.
    # Direct 2D stays on: Qt builds its DirectWrite font engine only with it,
    # and Qt PrintSupport does not link without that engine.
    if [ ! -f "$build/qtbase/build.ninja" ]; then
        rm -rf "$build/qtbase" && mkdir -p "$build/qtbase"
    fi
    (cd "$build/qtbase" && { [ -f build.ninja ] || run "$source/configure" -prefix "$prefix" -xplatform win32-g++ -qt-host-path /usr \
            -release -shared -icu -schannel -no-openssl -no-opengl -no-feature-tabletevent \
            -no-dbus -no-feature-sql -no-feature-concurrent \
            -nomake examples -nomake tests -nomake benchmarks \
            -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
               -DICU_ROOT="$prefix"; } \
        && run cmake --build . --parallel "$jobs" && cmake --install .)
}

build_qt_module() {
    local name="$1" source
    source="$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-*6.4.2" | head -1)"
    if [ ! -f "$build/$name/build.ninja" ]; then
        rm -rf "$build/$name" && mkdir -p "$build/$name"
        run cmake -S "$source" -B "$build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    fi
    run cmake --build "$build/$name" --parallel "$jobs"
    cmake --install "$build/$name"
}
build_qtsvg() { build_qt_module qtsvg; }
build_qtcharts() { build_qt_module qtcharts; }

# Qt's own Chinese texts, simplified and traditional (standard buttons,
# dialogs); .qm files are the same on every platform.
build_translations() {
    local ts name
    mkdir -p "$prefix/translations"
    if ls -d "$src"/qt6-translations-[0-9]* >/dev/null 2>&1; then
        for ts in "$(source_dir qt6-translations)"/translations/{qtbase,qt,qt_help}_zh_{CN,TW}.ts; do
            [ -f "$ts" ] && /usr/lib/qt6/bin/lrelease -silent "$ts" -qm "$prefix/translations/$(basename "${ts%.ts}").qm"
        done
    else
        cp /usr/share/qt6/translations/{qtbase,qt,qt_help}_zh_{CN,TW}.qm "$prefix/translations/"
    fi
    [ -f "$prefix/translations/qtbase_zh_CN.qm" ]
}

build_libtomcrypt() {
    local source
    source="$(source_dir libtomcrypt)"
    rm -rf "$build/libtomcrypt" && cp -r "$source" "$build/libtomcrypt"
    (cd "$build/libtomcrypt" && run make -j"$jobs" -s -f makefile CC="$CC" AR="$triplet-ar" RANLIB="$triplet-ranlib" \
        CFLAGS="-O2" libtomcrypt.a >/dev/null)
    mkdir -p "$prefix/lib" "$prefix/include"
    cp "$build/libtomcrypt/libtomcrypt.a" "$prefix/lib/"
    cp "$build/libtomcrypt"/src/headers/*.h "$prefix/include/"
}

build_sqlcipher() {
    local source
    source="$(source_dir sqlcipher)"
    rm -rf "$build/sqlcipher" && cp -r "$source" "$build/sqlcipher"
    fresh_config_scripts "$build/sqlcipher"
    (cd "$build/sqlcipher" && run ./configure --host=$triplet --prefix="$prefix" --disable-shared --enable-static \
            --enable-tempstore=yes --disable-tcl --disable-readline --with-crypto-lib=libtomcrypt \
            config_TARGET_EXEEXT=.exe BCC=gcc \
            CFLAGS="-O2 -DSQLITE_HAS_CODEC -DSQLCIPHER_CRYPTO_LIBTOMCRYPT -I$prefix/include" \
            LDFLAGS="-L$prefix/lib" LIBS="-ltomcrypt" -q \
        && run make -j"$jobs" -s BEXE= LIBREADLINE=-ltomcrypt >/dev/null \
        && make -s BEXE= LIBREADLINE=-ltomcrypt includedir="$prefix/include/sqlcipher" install >/dev/null)
    # The static library needs libtomcrypt after it on every link line.
    sed -i 's/^Libs: \(.*\)$/Libs: \1 -ltomcrypt/' "$prefix/lib/pkgconfig/sqlcipher.pc"
    grep -q 'SQLITE_HAS_CODEC' "$prefix/lib/pkgconfig/sqlcipher.pc" || \
        sed -i 's/^Cflags: \(.*\)$/Cflags: \1 -DSQLITE_HAS_CODEC/' "$prefix/lib/pkgconfig/sqlcipher.pc"
}

build_libzip() {
    local source
    source="$(source_dir libzip)"
    rm -rf "$build/libzip"
    run cmake -S "$source" -B "$build/libzip" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
        -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
        -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >/dev/null
    run cmake --build "$build/libzip" --parallel "$jobs" >/dev/null
    cmake --install "$build/libzip" >/dev/null
}

build_libsodium() {
    local source
    source="$(source_dir libsodium)"
    rm -rf "$build/libsodium" && cp -r "$source" "$build/libsodium"
    (cd "$build/libsodium" && ./autogen.sh -s >/dev/null 2>&1 \
        && run ./configure --host=$triplet --prefix="$prefix" --disable-shared --enable-static -q \
        && run make -j"$jobs" -s >/dev/null && make -s install >/dev/null)
    # The headers declare DLL imports unless told the library is static.
    grep -q SODIUM_STATIC "$prefix/lib/pkgconfig/libsodium.pc" || \
        sed -i 's/^Cflags: \(.*\)$/Cflags: \1 -DSODIUM_STATIC=1/' "$prefix/lib/pkgconfig/libsodium.pc"
}

build_libxlsxwriter() {
    local source
    source="$(source_dir libxlsxwriter)"
    rm -rf "$build/libxlsxwriter"
    run cmake -S "$source" -B "$build/libxlsxwriter" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF >/dev/null
    run cmake --build "$build/libxlsxwriter" --parallel "$jobs" >/dev/null
    cmake --install "$build/libxlsxwriter" >/dev/null
    # Its static library needs zlib after it.
    if [ ! -f "$prefix/lib/pkgconfig/xlsxwriter.pc" ]; then
        mkdir -p "$prefix/lib/pkgconfig"
        printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: xlsxwriter\nDescription: A C library for creating Excel XLSX files\nVersion: %s\nLibs: -L${libdir} -lxlsxwriter -lz\nCflags: -I${includedir}\n' \
            "$prefix" "$(version_of libxlsxwriter)" > "$prefix/lib/pkgconfig/xlsxwriter.pc"
    fi
}

# cpp-httplib is a single header; the update tests' local server uses it.
build_cpphttplib() {
    local source
    source="$(source_dir cpp-httplib)"
    mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
    cp "$source/httplib.h" "$prefix/include/"
    printf 'prefix=%s\nincludedir=${prefix}/include\n\nName: cpp-httplib\nDescription: A C++ HTTP server and client library (header only)\nVersion: %s\nLibs: -lws2_32\nCflags: -I${includedir}\n' \
        "$prefix" "$(version_of cpp-httplib)" > "$prefix/lib/pkgconfig/cpp-httplib.pc"
}

version_of() { basename "$(source_dir "$1")" | sed "s/^$1-//"; }

write_versions() {
    {
        echo "# Built by scripts/windows/toolchain.sh on $(date -u +%Y-%m-%dT%H:%MZ) for $triplet"
        echo "compiler $($CXX --version | head -1)"
        for package in "${debian_packages[@]}"; do
            echo "$package $(version_of "$package") (Debian bookworm source)"
        done
        if ls -d "$src"/qt6-translations-[0-9]* >/dev/null 2>&1; then
            echo "qt6-translations $(version_of qt6-translations) (Debian bookworm source)"
        else
            echo "qt6-translations $(dpkg-query -W -f='${Version}' qt6-translations-l10n) (Debian bookworm package)"
        fi
        echo "qtcharts 6.4.2 ($(basename "$tarballs")/qtcharts-everywhere-src-6.4.2.tar.xz)"
        echo "qtsvg 6.4.2 ($(basename "$tarballs")/qtsvg-everywhere-src-6.4.2.tar.xz)"
    } > "$cache/versions.txt"
}

# --- driver ---------------------------------------------------------------

components=("${all_components[@]}")
forced=0
if [ $# -gt 0 ]; then
    components=("$@")
    forced=1
fi

for component in "${components[@]}"; do
    if [ $forced -eq 0 ] && [ -f "$stamps/$component" ]; then
        continue
    fi
    echo "== $component ($(date +%H:%M:%S))"
    start=$SECONDS
    if [ "$component" = sources ]; then
        fetch_sources
    else
        "build_$component"
    fi
    echo "$((SECONDS - start)) s" > "$stamps/$component"
    echo "== $component done in $((SECONDS - start)) s"
done
write_versions
echo "Windows libraries ready in $prefix"
