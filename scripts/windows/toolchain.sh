#!/usr/bin/env bash
# Builds the libraries the Windows program needs, for x86_64-w64-mingw32, into
# a cache outside the repository:
#   ${OMBROLEX_WINDOWS_CACHE:-$HOME/.cache/ombrolex-windows}/mingw
# A cache that lacks components the prebuilt archive holds
# (../shared/windows/toolchain/, checksum verified) is unpacked from it first;
# then only what is missing, or whose recipe changed, is built. Each stamp
# holds the hash of its component's recipe: its build function and the
# functions that calls, and the version of its source. The archive's stamps
# carry no hash: they stand for the recipes of the script that built the
# archive, and hold while a component's recipe is still that one.
# Sources: Debian bookworm's source packages (through a private deb-src list;
# the machine's own apt sources stay untouched), fetched when a component is
# built, and the Qt Charts and Qt Svg tarballs in OMBROLEX_WINDOWS_SOURCES.
#
# The Debian packages the build needs are installed first (those missing).
#
#   scripts/windows/toolchain.sh              every component not yet built
#   scripts/windows/toolchain.sh libzip ...   only these (again, if stamped)
#   scripts/windows/toolchain.sh --check      exit 0 when every one is built (else names those to build)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cache="${OMBROLEX_WINDOWS_CACHE:-$HOME/.cache/ombrolex-windows}"
cache="${cache%/}"
tarballs="${OMBROLEX_WINDOWS_SOURCES:-$repo/../shared/windows}"
archive="${OMBROLEX_WINDOWS_ARCHIVE:-$tarballs/toolchain/ombrolex-windows-mingw.tar.xz}"
jobs="${OMBROLEX_WINDOWS_JOBS:-2}"

triplet=x86_64-w64-mingw32
prefix="$cache/mingw"
src="$cache/src"
build="$cache/build"
stamps="$cache/stamps"
all_components=(icu qtbase qtsvg qtcharts translations libtomcrypt sqlcipher libzip libsodium libxlsxwriter cpphttplib
                boost eigen dxflib)
# What the archive holds, and the prefix its text files name (root's default cache).
archive_components=(icu qtbase qtsvg qtcharts translations libtomcrypt sqlcipher libzip libsodium libxlsxwriter cpphttplib)
archive_prefix=/root/.cache/ombrolex-windows/mingw
# The recipes the archive was built with, as recipe_hash gives them.
declare -A archive_recipes=(
    [icu]=9647a251c4f06fa5828ced6aaf0c99fd5ad5cb242997ffeca93d39f4621ed567
    [qtbase]=ea5148556afe3e15cec61c8e686c19b0028a6179529f2eeb37c17acd807f5f2d
    [qtsvg]=acd0bfa830f3402be2d643266dba746b9f098c59be5c38e3f7c95643212c4825
    [qtcharts]=3cb226b66de97ea53c40e9ecd7962715b679bb175feca692f6c449dfa945466f
    [translations]=1694bf2190ed0950fb8c674909f8a42e47f47f4517ee628b3e4a940b3a9ec803
    [libtomcrypt]=f7e070b95922815cc041e6abeffe8dde4590feee5a4fa2d6e1d89fef75092dc9
    [sqlcipher]=d5922c38c8dbed7c8fdd52697232ce682625a672efe1aec4be6b43025f5f53fe
    [libzip]=7ff0532dd200edc3683af9b253e60e0906a9d40524ecedb228f98902072cd391
    [libsodium]=56e0b71974d6b38612865133dd3330266ff5ec13e98412c6148456843d050172
    [libxlsxwriter]=469962621fb692a350c02e4be5ebf25662f347adcd2f904fe858d38ee783cc97
    [cpphttplib]=1b2b28f794c05c43a558a60d55984a134a3ca944e173709e7ab1f2fd30935eff
)

export CC="$triplet-gcc-posix" CXX="$triplet-g++-posix"
export AR="$triplet-gcc-ar-posix" RANLIB="$triplet-gcc-ranlib-posix"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
toolchain="$cache/windows-mingw.cmake"
run() { nice -n 10 "$@"; }

# --- sources --------------------------------------------------------------

debian_packages=(qt6-base icu libtomcrypt sqlcipher libzip libsodium libxlsxwriter cpp-httplib dxflib)
apt_updated=0

# Unpacks a Debian source package into src/, with its patches applied, unless
# it is there in full (the archive brings only the licence texts).
fetch_debian_source() {
    local package="$1" apt="$cache/apt" dir
    for dir in "$src/$package"-[0-9]*; do
        [ -d "$dir/debian" ] && return 0
        rm -rf "$dir"
    done
    mkdir -p "$apt/sources" "$apt/lists/partial" "$apt/cache/archives/partial"
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\nTypes: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\nTypes: deb-src\nURIs: http://deb.debian.org/debian-security\nSuites: bookworm-security\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        > "$apt/sources/bookworm-src.sources"
    local options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources"
                   -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
    if [ $apt_updated -eq 0 ]; then
        apt-get "${options[@]}" update -qq
        apt_updated=1
    fi
    (cd "$src" && apt-get "${options[@]}" source -qq "$package" >/dev/null)
}

# Qt Charts and Qt Svg from their tarballs; the licence-only folder the
# archive brings would otherwise be taken for the source.
unpack_qt_tarball() {
    local name="$1"
    [ -f "$src/$name-everywhere-src-6.4.2/CMakeLists.txt" ] && return 0
    rm -rf "$src/$name-6.4.2" "$src/$name-everywhere-src-6.4.2"
    tar xf "$tarballs/$name-everywhere-src-6.4.2.tar.xz" -C "$src"
}

# The sources a component's build reads, fetched when they are not there.
fetch_sources_of() {
    case "$1" in
        qtsvg|qtcharts) unpack_qt_tarball "$1" ;;
        qtbase) fetch_debian_source qt6-base ;;
        cpphttplib) fetch_debian_source cpp-httplib ;;
        translations|boost|eigen) ;; # built Debian packages: see their build functions
        *) fetch_debian_source "$1" ;;
    esac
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

# Boost's headers (Boost.Math is header-only) from Debian's package, copied
# into the cross prefix so that the Linux include folder stays out of the
# Windows build; CMake's FindBoost finds them there (Boost::headers).
build_boost() {
    rm -rf "$prefix/include/boost"
    copy_package_files "$(boost_package)" usr/include/boost "$prefix/include"
    [ -f "$prefix/include/boost/math/distributions/normal.hpp" ]
}
boost_package() { dpkg-query -S /usr/include/boost/version.hpp | cut -d: -f1; }

# Eigen's headers and its CMake package (Eigen3::Eigen), which finds the
# headers relative to itself.
build_eigen() {
    rm -rf "$prefix/include/eigen3" "$prefix/share/eigen3"
    copy_package_files libeigen3-dev usr/include/eigen3 "$prefix/include"
    copy_package_files libeigen3-dev usr/share/eigen3 "$prefix/share"
    mkdir -p "$prefix/share/pkgconfig"
    sed "s|^prefix=.*|prefix=$prefix|" /usr/share/pkgconfig/eigen3.pc > "$prefix/share/pkgconfig/eigen3.pc"
}

# The files of an installed Debian package below one of its folders, e.g.
# usr/include/boost into DESTINATION/boost.
copy_package_files() { # package, folder, destination
    local parent="/${2%/*}"
    mkdir -p "$3"
    dpkg-query -L "$1" | grep "^/$2/" | sed "s|^$parent/||" |
        (cd "$parent" && tar -cf - --no-recursion -T -) | tar -xf - -C "$3"
}

# dxflib as Debian patches it: two sources, a static library.
build_dxflib() {
    local source file
    source="$(source_dir dxflib)"
    rm -rf "$build/dxflib" && mkdir -p "$build/dxflib"
    for file in "$source"/src/*.cpp; do
        run $CXX -O2 -c "$file" -o "$build/dxflib/$(basename "${file%.cpp}").o"
    done
    rm -f "$prefix/lib/libdxflib.a"
    $AR rcs "$prefix/lib/libdxflib.a" "$build/dxflib"/*.o
    rm -rf "$prefix/include/dxflib" && mkdir -p "$prefix/include/dxflib" "$prefix/lib/pkgconfig"
    cp "$source"/src/*.h "$prefix/include/dxflib/"
    printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include/dxflib\n\nName: dxflib\nDescription: Library for reading and writing DXF files\nVersion: %s\nLibs: -L${libdir} -ldxflib\nCflags: -I${includedir}\n' \
        "$prefix" "$(version_of dxflib)" > "$prefix/lib/pkgconfig/dxflib.pc"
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
        echo "boost $(source_version boost) (Debian bookworm package $(boost_package))"
        echo "eigen $(source_version eigen) (Debian bookworm package libeigen3-dev)"
        echo "qtcharts 6.4.2 ($(basename "$tarballs")/qtcharts-everywhere-src-6.4.2.tar.xz)"
        echo "qtsvg 6.4.2 ($(basename "$tarballs")/qtsvg-everywhere-src-6.4.2.tar.xz)"
    } > "$cache/versions.txt"
}

# One small program cross-built with Boost, Eigen and dxflib as the project
# finds them: the Windows prefix provides them, and no Linux include folder
# comes in.
check_libraries() {
    local check="$build/check-libraries"
    rm -rf "$check" && mkdir -p "$check"
    cat >"$check/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(OmbrolexCheckLibraries LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)

find_package(Qt6 REQUIRED COMPONENTS Core)
find_package(Boost REQUIRED)
find_package(Eigen3 3.4 REQUIRED NO_MODULE)
find_package(PkgConfig REQUIRED)
pkg_check_modules(DXFLIB REQUIRED IMPORTED_TARGET dxflib)

foreach(target Boost::headers Eigen3::Eigen PkgConfig::DXFLIB)
    get_target_property(folders ${target} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(folder IN LISTS folders)
        cmake_path(IS_PREFIX OMBROLEX_WINDOWS_PREFIX "${folder}" NORMALIZE inside)
        if(NOT inside)
            message(FATAL_ERROR "${target} includes ${folder}, outside ${OMBROLEX_WINDOWS_PREFIX}")
        endif()
    endforeach()
endforeach()

add_executable(check-libraries main.cpp)
target_link_libraries(check-libraries PRIVATE Boost::headers Eigen3::Eigen PkgConfig::DXFLIB)
target_link_options(check-libraries PRIVATE -static)
CMAKE
    cat >"$check/main.cpp" <<'CPP'
#include <boost/math/distributions/normal.hpp>
#include <Eigen/Dense>
#include <dl_dxf.h>
#include <dl_writer_ascii.h>

#include <cstdio>

int main()
{
    const double quantile = boost::math::quantile(boost::math::normal(), 0.975);
    Eigen::Matrix2d a;
    a << 2, 1, 1, 3;
    const Eigen::Vector2d x = a.colPivHouseholderQr().solve(Eigen::Vector2d(3, 5));
    DL_Dxf dxf;
    DL_WriterA *writer = dxf.out("check.dxf", DL_Codes::AC1015);
    const bool wrote = writer != nullptr;
    if (writer) {
        dxf.writeHeader(*writer);
        writer->sectionEnd();
        writer->dxfEOF();
        writer->close();
        delete writer;
    }
    std::printf("%.4f %.4f %.4f %d\n", quantile, x(0), x(1), wrote ? 1 : 0);
    return wrote && quantile > 1.95 && quantile < 1.97 ? 0 : 1;
}
CPP
    cmake -S "$check" -B "$check/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/windows-mingw.cmake" >"$check/configure.out"
    run cmake --build "$check/build" >"$check/build.out"
    echo "Boost, Eigen and dxflib: found in $prefix; a program with them cross-builds"
}

# --- recipes --------------------------------------------------------------

# Helpers whose text does not change what a build makes.
plumbing=" run source_dir version_of "

# A function and the functions it calls, each once.
recipe_functions() {
    local queue=("$1") seen=" " function word
    while [ ${#queue[@]} -gt 0 ]; do
        function="${queue[0]}"
        queue=("${queue[@]:1}")
        [[ "$seen" == *" $function "* ]] && continue
        seen+="$function "
        echo "$function"
        for word in $(declare -f "$function" | tail -n +2 | grep -oE '[A-Za-z_][A-Za-z0-9_]*' | sort -u); do
            [[ "$plumbing" == *" $word "* ]] && continue
            if declare -F "$word" >/dev/null; then
                queue+=("$word")
            fi
        done
    done
}

# The version of what a component is built from ("none" before it is fetched).
source_version() {
    local dir
    case "$1" in
        qtsvg|qtcharts) echo "$1-everywhere-src-6.4.2.tar.xz" ;;
        translations)
            if ls -d "$src"/qt6-translations-[0-9]* >/dev/null 2>&1; then
                echo "qt6-translations $(version_of qt6-translations)"
            else
                echo "qt6-translations-l10n $(dpkg-query -W -f='${Version}' qt6-translations-l10n 2>/dev/null)"
            fi ;;
        boost) dpkg-query -W -f='${Version}' "$(boost_package 2>/dev/null)" 2>/dev/null || echo none ;;
        eigen) dpkg-query -W -f='${Version}' libeigen3-dev 2>/dev/null || echo none ;;
        *)
            local package="$1"
            [ "$1" = qtbase ] && package=qt6-base
            [ "$1" = cpphttplib ] && package=cpp-httplib
            dir="$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$package-[0-9]*" 2>/dev/null | sort | tail -1)"
            if [ -n "$dir" ]; then basename "$dir"; else echo none; fi ;;
    esac
}

# The hash of a component's recipe: the text of its build function and of the
# functions that calls, and the version of its source.
recipe_hash() {
    {
        local function
        for function in $(recipe_functions "build_$1"); do
            declare -f "$function"
        done
        echo "source $(source_version "$1")"
    } | sha256sum | cut -d' ' -f1
}

# The component's stamp is there and was made by its recipe as it is now.
stamp_holds() {
    local file="$stamps/$1" recorded
    [ -f "$file" ] || return 1
    recorded="$(sed -n 's/^recipe //p' "$file")"
    [ -n "$recorded" ] || recorded="${archive_recipes[$1]:-}"
    [ "$recorded" = "$(recipe_hash "$1")" ]
}

# The prebuilt archive, when the cache lacks a component it holds. Its text
# files name root's default cache: a cache elsewhere gets its own path.
unpack_archive() {
    local component missing=0 expected actual
    for component in "${archive_components[@]}"; do
        [ -f "$stamps/$component" ] || missing=1
    done
    [ $missing -eq 1 ] || return 0
    if [ ! -f "$archive" ]; then
        echo "No prebuilt archive $archive: every component is built from its sources."
        return 0
    fi
    expected="$(awk -v name="$(basename "$archive")" '$2 == name || $2 == "*" name { print $1 }' \
        "$(dirname "$archive")/SHA256SUMS")"
    actual="$(sha256sum <"$archive" | cut -d' ' -f1)"
    if [ -z "$expected" ] || [ "$expected" != "$actual" ]; then
        echo "$archive does not match its SHA256SUMS: not unpacked." >&2
        exit 1
    fi
    echo "== unpacking $(basename "$archive") into $cache"
    mkdir -p "$cache"
    tar -xJf "$archive" -C "$cache" --no-same-owner
    local old="${archive_prefix%/mingw}"
    if [ "$cache" != "$old" ]; then
        grep -rlIZF "$old" "$prefix" | OLD="$old" NEW="$cache" xargs -0 -r perl -pi -e 's/\Q$ENV{OLD}\E/$ENV{NEW}/g'
    fi
}

# --- driver ---------------------------------------------------------------

if [ "${1:-}" = --check ]; then
    outdated=()
    for component in "${all_components[@]}"; do
        stamp_holds "$component" || outdated+=("$component")
    done
    [ ${#outdated[@]} -eq 0 ] || echo "Windows libraries not built or out of date: ${outdated[*]}" >&2
    [ ${#outdated[@]} -eq 0 ]
    exit
fi
"$repo/scripts/windows/install-deps.sh"
export OMBROLEX_WINDOWS_CACHE="$cache"
unpack_archive
mkdir -p "$prefix" "$src" "$build" "$stamps"
# The Qt builds keep referring to their toolchain file: give them a copy
# that lives as long as the cache does.
cp "$repo/cmake/windows-mingw.cmake" "$toolchain"

components=("${all_components[@]}")
forced=0
if [ $# -gt 0 ]; then
    components=("$@")
    forced=1
fi

built=" "
for component in "${components[@]}"; do
    if [ $forced -eq 0 ] && stamp_holds "$component"; then
        continue
    fi
    echo "== $component ($(date +%H:%M:%S))"
    start=$SECONDS
    fetch_sources_of "$component"
    "build_$component"
    printf 'recipe %s\nbuilt in %d s\n' "$(recipe_hash "$component")" $((SECONDS - start)) > "$stamps/$component"
    echo "== $component done in $((SECONDS - start)) s"
    built+="$component "
done
if [[ "$built" =~ \ (boost|eigen|dxflib)\  ]]; then
    check_libraries
fi
write_versions
echo "Windows libraries ready in $prefix"
