#!/usr/bin/env bash
# Builds the Windows program (scripts/windows/build.sh, incrementally) and
# gathers it into one folder
# with every DLL it loads, Qt's plugins and Chinese texts, the manual, the
# pictures and the licences, and writes from it
#   build-windows/霁川衡流-VERSION-setup.exe   (NSIS installer)
#   build-windows/霁川衡流-VERSION-portable.zip
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cache="${OMBROLEX_WINDOWS_CACHE:-$HOME/.cache/ombrolex-windows}"
build="$repo/build-windows"
prefix="$cache/mingw"
triplet=x86_64-w64-mingw32
version="$(sed -n 's/^project(Ombrolex VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")"
name="霁川衡流"
stage="$build/package/$name"

"$repo/scripts/windows/build.sh"

rm -rf "$build/package"
cmake --install "$build" --prefix "$stage" >/dev/null

# Qt's plugins and texts beside the program; qt.conf says they are there.
# Schannel is Windows' own TLS, for the update and the sharing (https).
mkdir -p "$stage/plugins/platforms" "$stage/plugins/styles" "$stage/plugins/imageformats" "$stage/plugins/tls" \
    "$stage/plugins/iconengines" "$stage/translations"
cp "$prefix/plugins/platforms/qwindows.dll" "$stage/plugins/platforms/"
cp "$prefix/plugins/tls/qschannelbackend.dll" "$stage/plugins/tls/"
cp "$prefix/plugins/iconengines/"*.dll "$stage/plugins/iconengines/" 2>/dev/null || true
cp "$prefix/plugins/styles/"*.dll "$stage/plugins/styles/" 2>/dev/null || true
cp "$prefix/plugins/imageformats/"{qico,qjpeg,qgif,qsvg}.dll "$stage/plugins/imageformats/" 2>/dev/null || true
cp "$prefix/translations/"*_zh_*.qm "$stage/translations/"
printf '[Paths]\nPrefix = .\n' > "$stage/qt.conf"

# The DLLs, found by reading each file's import table, then those of every
# DLL found, until nothing new comes up. Windows' own DLLs are not ours.
search=("$prefix/bin" "$(dirname "$($triplet-g++-posix -print-file-name=libstdc++-6.dll)")"
        "$(dirname "$($triplet-g++-posix -print-file-name=libwinpthread-1.dll)")")
pending=("$stage"/*.exe "$stage"/*.dll "$stage"/plugins/*/*.dll)
declare -A seen=()
while [ ${#pending[@]} -gt 0 ]; do
    file="${pending[0]}"
    pending=("${pending[@]:1}")
    while read -r dll; do
        key="${dll,,}"
        [ -n "${seen[$key]:-}" ] && continue
        seen[$key]=1
        for folder in "${search[@]}"; do
            if [ -f "$folder/$dll" ]; then
                cp "$folder/$dll" "$stage/"
                pending+=("$stage/$dll")
                break
            fi
        done
    done < <($triplet-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# Licences of what the package carries, from their sources.
licences="$stage/licences"
mkdir -p "$licences"
cp "$repo/LICENSE" "$stage/LICENSE.txt"
src="$cache/src"
copy_licence() { # name, files...
    local out="$licences/$1.txt"
    shift
    : > "$out"
    for file in "$@"; do
        [ -f "$file" ] && { cat "$file"; echo; } >> "$out"
    done
    [ -s "$out" ] || { echo "no licence text for $(basename "$out")" >&2; exit 1; }
}
copy_licence Qt "$src"/qt6-base-*/LICENSES/LGPL-3.0-only.txt "$src"/qt6-base-*/LICENSES/GPL-3.0-only.txt
copy_licence "Qt Charts" "$src"/qtcharts-*6.4.2/LICENSES/GPL-3.0-only.txt
copy_licence "Qt Svg" "$src"/qtsvg-*6.4.2/LICENSES/LGPL-3.0-only.txt
copy_licence ICU "$src"/icu-*/LICENSE "$src"/icu-*/source/LICENSE
copy_licence SQLCipher "$src"/sqlcipher-*/LICENSE
copy_licence libtomcrypt "$src"/libtomcrypt-*/LICENSE
copy_licence libzip "$src"/libzip-*/LICENSE
copy_licence zlib /usr/share/doc/libz-mingw-w64-dev/copyright
copy_licence libsodium "$src"/libsodium-*/LICENSE
copy_licence libxlsxwriter "$src"/libxlsxwriter-*/License.txt "$src"/libxlsxwriter-*/LICENSE.txt

# The record of what is installed (installed-files.sha256, as the update
# writes it): every file, DLLs, plugins and translations included, so that an
# update replaces and removes any of them and tells the publisher's pictures
# from the user's. The pictures are recorded where the first start moves them
# (update/res/ into res/).
record="$build/package/record/$name/installed-files.sha256"
mkdir -p "$(dirname "$record")"
(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | while read -r file; do
    printf '%s  %s\n' "$(sha256sum <"$file" | cut -d' ' -f1)" "$(sed 's|^update/res/|res/|' <<<"$file")"
done) > "$record"

# The portable zip: the folder as it is, with the record.
(cd "$build/package" && rm -f "../$name-$version-portable.zip" && zip -qr "../$name-$version-portable.zip" "$name")
(cd "$build/package/record" && zip -q "../../$name-$version-portable.zip" "$name/installed-files.sha256")

# The installer: the folder into Program Files, shortcuts, an uninstaller.
# The uninstaller deletes only what the installer put there, file by file,
# and a folder only once it is empty: where the program folder can be
# written (installed elsewhere than Program Files), the user's formulas and
# pictures live in it and stay.
uninstall_lines="$build/package/uninstall-files.nsh"
(
    cd "$stage"
    find . -type f | sed 's|^\./||' | sort | while read -r file; do
        printf '    Delete "$INSTDIR\\%s"\n' "${file//\//\\}"
    done
    find . -mindepth 1 -type d | sed 's|^\./||' | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2- |
        while read -r folder; do
            printf '    RMDir "$INSTDIR\\%s"\n' "${folder//\//\\}"
        done
) > "$uninstall_lines"
uninstall_key="Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$name"
cat > "$build/package/installer.nsi" <<EOF
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
Name "$name $version"
OutFile "$build/$name-$version-setup.exe"
InstallDir "\$PROGRAMFILES64\\$name"
SetCompressor /SOLID lzma
LicenseData "$stage/LICENSE.txt"
LicenseText "$name 是自由软件，按 GNU 通用公共许可证第三版或更新版本（GPL-3.0-or-later）发布。" "继续"
Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles
Section
    SetShellVarContext all
    SetRegView 64
    SetOutPath "\$INSTDIR"
    File /r "$stage/*"
    File "$record"
    WriteUninstaller "\$INSTDIR\\uninstall.exe"
    CreateShortcut "\$SMPROGRAMS\\$name.lnk" "\$INSTDIR\\Ombrolex.exe"
    CreateShortcut "\$DESKTOP\\$name.lnk" "\$INSTDIR\\Ombrolex.exe"
    WriteRegStr HKLM "$uninstall_key" "DisplayName" "$name $version"
    WriteRegStr HKLM "$uninstall_key" "DisplayVersion" "$version"
    WriteRegStr HKLM "$uninstall_key" "DisplayIcon" '"\$INSTDIR\\Ombrolex.exe"'
    WriteRegStr HKLM "$uninstall_key" "Publisher" "nubexora"
    WriteRegStr HKLM "$uninstall_key" "UninstallString" '"\$INSTDIR\\uninstall.exe"'
SectionEnd
Section "Uninstall"
    SetShellVarContext all
    SetRegView 64
    Delete "\$SMPROGRAMS\\$name.lnk"
    Delete "\$DESKTOP\\$name.lnk"
    DeleteRegKey HKLM "$uninstall_key"
!include "$uninstall_lines"
    Delete "\$INSTDIR\\installed-files.sha256"
    Delete "\$INSTDIR\\uninstall.exe"
    RMDir "\$INSTDIR"
SectionEnd
EOF
makensis -V2 -INPUTCHARSET UTF8 "$build/package/installer.nsi"
ls -l "$build/$name-$version-setup.exe" "$build/$name-$version-portable.zip"
