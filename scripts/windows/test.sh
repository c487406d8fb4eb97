#!/usr/bin/env bash
# Builds and packages the Windows program (scripts/windows/package.sh, which
# builds incrementally) and runs it under Wine:
#  1. every test program CTest knows, but those that test Linux only;
#  2. ombrolex-calc.exe --panel against the Linux ombrolex-calc, byte for byte,
#     for every catalogue city at a few P and t;
#  3. Ombrolex.exe (a copy of the package's folder) on a virtual X server with
#     the windows platform plugin,
#     until its caption says it is ready; a screenshot in build-windows/wine/;
#  4. the installer (scripts/windows/package.sh): silent install, the installed
#     program, silent uninstall.
# Logs go to build-windows/wine/. Exit code 1 when anything failed.
#
#   scripts/windows/test.sh [tests|panel|window|install]...   (default: all four)
#   OMBROLEX_WINE_TESTS=REGEX scripts/windows/test.sh tests     only the tests it matches
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cache="${OMBROLEX_WINDOWS_CACHE:-$HOME/.cache/ombrolex-windows}"
build="$repo/build-windows"
host="$repo/build-windows-host"
logs="$build/wine"
mkdir -p "$logs"

# Test programs that check Linux itself, with the reason.
declare -A linux_only=(
    [tst_debianpackage]="builds and unpacks the Debian package"
    [tst_windowplace]="places the window under openbox on an X server, through a shell script"
    [tst_swmmengine]="builds EPA SWMM's engine with the Linux compilers and runs it"
    [tst_sewerswmm]="builds EPA SWMM's engine with the Linux compilers and runs it"
)

# --- Wine --------------------------------------------------------------------

# A Chinese Windows: Wine takes its code page (936, GBK) from the locale,
# which is made privately so that the machine's own stay as they are.
if [ ! -f "$cache/locale/zh_CN.UTF-8/LC_CTYPE" ]; then
    mkdir -p "$cache/locale"
    localedef -i zh_CN -f UTF-8 "$cache/locale/zh_CN.UTF-8"
fi
export LOCPATH="$cache/locale" LANG=zh_CN.UTF-8
{ export LC_ALL=zh_CN.UTF-8; } 2>/dev/null # this shell itself need not find it

export WINEPREFIX="${OMBROLEX_WINEPREFIX:-$cache/wine}"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine hands WINEQT_X to the program as QT_X. Qt's offscreen platform on
# Windows reads fonts from one folder: the fonts the Linux tests use, linked
# into one, so that text is measured alike.
fonts="$cache/fonts"
rm -rf "$fonts"
mkdir -p "$fonts"
find /usr/share/fonts -type f \( -name '*.ttf' -o -name '*.ttc' -o -name '*.otf' -o -name '*.otc' \) \
    -exec ln -sf {} "$fonts/" \;
export WINEQT_QPA_PLATFORM=offscreen WINEQT_QPA_FONTDIR="Z:$fonts" WINEQT_FORCE_STDERR_LOGGING=1
mingw_runtime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
pthread_runtime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")"
export WINEPATH="Z:$cache/mingw/bin;Z:$mingw_runtime;Z:$pthread_runtime"
wine=wine
command -v wine >/dev/null || wine=wine64

if [ ! -d "$WINEPREFIX" ]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wineserver -w
fi
wineserver -p 60 # kept running between the programs: each start is then quick
# Wine's own services start with the first program and keep its output open:
# let them start here, so that no test's pipe waits for them to end.
$wine cmd /c exit </dev/null >/dev/null 2>&1

failures=()
tests_passed=0 tests_failed=0 tests_skipped=0

run_tests() {
    local names test command reason result start tests_start=$SECONDS
    # CTest's own list, so a test added to tests/ is run here too.
    mapfile -t names < <(cd "$build" && ctest --show-only=json-v1 2>/dev/null |
        python3 -c 'import json,sys; [print(t["name"]) for t in json.load(sys.stdin)["tests"]]')
    for test in "${names[@]}"; do
        [[ "$test" =~ ${OMBROLEX_WINE_TESTS:-.} ]] || continue
        if [ -n "${linux_only[$test]:-}" ]; then
            printf '%-32s SKIPPED (Linux only: %s)\n' "$test" "${linux_only[$test]}"
            tests_skipped=$((tests_skipped + 1))
            continue
        fi
        command="$(cd "$build" && ctest --show-only=json-v1 -R "^$test\$" 2>/dev/null |
            python3 -c 'import json,sys; print(json.load(sys.stdin)["tests"][0]["command"][0])')"
        start=$SECONDS
        (cd "$(dirname "$command")" && timeout 900 $wine "$command" -o "$logs/$test.txt,txt" >"$logs/$test.out" 2>&1)
        result=$?
        if [ $result -eq 0 ]; then
            printf '%-32s passed  %4d s\n' "$test" $((SECONDS - start))
            tests_passed=$((tests_passed + 1))
        else
            printf '%-32s FAILED  %4d s (exit %d, see %s)\n' "$test" $((SECONDS - start)) $result "$logs/$test.txt"
            failures+=("$test")
            tests_failed=$((tests_failed + 1))
        fi
    done
    # As CTest sums up the Linux tests.
    local total=$((tests_passed + tests_failed))
    echo
    echo "Wine: $((total > 0 ? tests_passed * 100 / total : 0))% tests passed, $tests_failed tests failed out of $total" \
         "($tests_skipped skipped: Linux only)"
    echo "Wine: total test time $((SECONDS - tests_start)) s"
}

# Every city of the catalogue, as "province<TAB>city".
catalogue_cities() {
    local province
    "$host/app/ombrolex-calc" --list | tr -d '\r' | while read -r province; do
        "$host/app/ombrolex-calc" --list --province "$province" | tr -d '\r' | while read -r city; do
            printf '%s\t%s\n' "$province" "$city"
        done
    done
}

# The report's two-column lines are padded to widths measured in the
# window's font, and Windows measures its own fonts: where a line differs
# only in how many blanks pad it, the text, digits and line ends are the
# same; anything else is a difference.
run_panel() {
    local province city p t linux windows count=0 exact=0 padding=0 differ=0
    local -a points=("2 10" "5 30" "50 120")
    rm -f "$logs/panel-differences.txt"
    while IFS=$'\t' read -r province city; do
        for point in "${points[@]}"; do
            read -r p t <<<"$point"
            local arguments=(--province "$province" --city "$city" -P "$p" -t "$t" --panel)
            linux="$("$host/app/ombrolex-calc" "${arguments[@]}" 2>&1 | od -An -tx1 -v)"
            # As users run it: Windows' own platform and fonts.
            windows="$(env -u WINEQT_QPA_PLATFORM -u WINEQT_QPA_FONTDIR \
                $wine "$build/app/ombrolex-calc.exe" "${arguments[@]}" 2>&1 | od -An -tx1 -v)"
            count=$((count + 1))
            if [ "$linux" = "$windows" ]; then
                exact=$((exact + 1))
            elif [ "$(unpadded "$linux")" = "$(unpadded "$windows")" ]; then
                padding=$((padding + 1))
            else
                differ=$((differ + 1))
                echo "differs: ${arguments[*]}" >>"$logs/panel-differences.txt"
            fi
        done
    done < <(catalogue_cities)
    echo "ombrolex-calc --panel: $count runs: $exact byte for byte as on Linux, $padding alike but for padding blanks, $differ different"
    if [ $differ -gt 0 ] || [ $count -eq 0 ]; then
        echo "  (see $logs/panel-differences.txt)"
        failures+=(panel)
    fi
}

# od's hex bytes with every run of blanks (20) taken as one.
unpadded() {
    tr -s ' \n' '  ' <<<"$1" | sed 's/\(20 \)\{2,\}/20 /g'
}

run_window() {
    local shot="$logs/window.png"
    # A copy of the package's folder, as a user unpacks the zip: the first
    # start moves update/res/ into res/, which must not happen to the build.
    local stage="$build/wine/program"
    rm -rf "$stage"
    cp -r "$build/package/霁川衡流" "$stage"
    # Wine's desktop belongs to the Wine server that started it: one started
    # without a display cannot make windows on the virtual X server.
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    rm -f "$logs"/window*.png
    # The windows platform plugin on Wine's X11 driver; the caption is read
    # through the X server's window list once the program says it is ready.
    # Then the design-storm window and the editor, opened from the keyboard
    # (编辑(&E): the fifth item and the one after the separator), are
    # photographed too; only the ready caption decides the result.
    if xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
        env -u WINEQT_QPA_PLATFORM -u WINEQT_QPA_FONTDIR '"$wine"' "$1/Ombrolex.exe" >"$2/window.out" 2>&1 &
        program=$!
        for _ in $(seq 1 120); do
            sleep 1
            if xwininfo -root -tree 2>/dev/null | grep -q "$3"; then
                sleep 2
                import -window root "$2/window.png"
                keys() { xdotool key --delay 150 "$@"; sleep 4; }
                keys alt+e Down Down Down Down Return
                import -window root "$2/window-designstorm.png"
                keys alt+F4
                keys alt+e Down Down Down Down Down Down Return
                import -window root "$2/window-editor.png"
                keys Escape
                kill $program
                exit 0
            fi
        done
        import -window root "$2/window.png"
        xwininfo -root -tree >"$2/window-tree.txt" 2>&1
        kill $program
        exit 1' _ "$stage" "$logs" "霁川衡流(Ver"; then
        echo "Ombrolex.exe: window shown under Xvfb, screenshots $logs/window*.png"
    else
        echo "Ombrolex.exe: no ready window within 120 s (see $logs/window.out, $shot)"
        failures+=(window)
    fi
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
}

# The record of what was installed names every file the installer put there,
# DLLs, plugins and translations included, with its digest (the pictures
# under the names the first start gives them).
check_installed_record() {
    local programs="$1" record="$1/installed-files.sha256" recorded present
    if [ ! -f "$record" ]; then
        failed+=("no installed-files.sha256 in the program folder")
        return
    fi
    recorded="$(sed 's/^[0-9a-f]\{64\}  //; s|^res/|update/res/|' "$record" | LC_ALL=C sort)"
    present="$(cd "$programs" && find . -type f ! -name uninstall.exe ! -name installed-files.sha256 |
        sed 's|^\./||' | LC_ALL=C sort)"
    [ "$recorded" = "$present" ] || failed+=("installed-files.sha256 does not name exactly the installed files")
    grep -q '  Qt6Core\.dll$' "$record" && grep -q '  plugins/platforms/qwindows\.dll$' "$record" &&
        grep -q '  translations/qtbase_zh_CN\.qm$' "$record" ||
        failed+=("installed-files.sha256 names no Qt DLL, plugin or translation")
    (cd "$programs" && sed 's|  res/|  update/res/|' installed-files.sha256 | sha256sum --quiet -c - >/dev/null 2>&1) ||
        failed+=("installed-files.sha256 has digests other than the installed files'")
}

# The installer as a user's machine runs it: silently into Program Files,
# the installed ombrolex-calc.exe with only the DLLs the package carries,
# then the silent uninstall, which must leave the user's files alone.
run_install() {
    local version setup programs appdata ours installed_out linux_out
    version="$(sed -n 's/^project(Ombrolex VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")"
    setup="$build/霁川衡流-$version-setup.exe"
    if [ ! -f "$setup" ]; then
        echo "installer: no $setup (scripts/windows/package.sh makes it)"
        failures+=(install)
        return
    fi
    local failed=()
    programs="$(winepath -u 'C:\Program Files\霁川衡流' 2>/dev/null)"
    appdata="$(winepath -u "$($wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)"
    rm -rf "$programs"
    env -u WINEPATH $wine "$setup" /S >"$logs/install.out" 2>&1 || failed+=("the installer ended with an error")
    for file in Ombrolex.exe ombrolex-calc.exe uninstall.exe LICENSE.txt 软件说明书.pdf plugins/platforms/qwindows.dll; do
        [ -f "$programs/$file" ] || failed+=("not installed: $file")
    done
    [ -f "$(winepath -u 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\霁川衡流.lnk' 2>/dev/null)" ] ||
        failed+=("no Start-menu shortcut")
    check_installed_record "$programs"

    # Only the package's own DLLs: Wine's search path is left out.
    local arguments=(--province 北京 --city 北京 -P 5 -t 30 --panel)
    installed_out="$(cd "$programs" && env -u WINEPATH -u WINEQT_QPA_PLATFORM -u WINEQT_QPA_FONTDIR \
        $wine ./ombrolex-calc.exe "${arguments[@]}" 2>&1 | od -An -tx1 -v)"
    linux_out="$("$host/app/ombrolex-calc" "${arguments[@]}" 2>&1 | od -An -tx1 -v)"
    [ "$(unpadded "$installed_out")" = "$(unpadded "$linux_out")" ] ||
        failed+=("the installed ombrolex-calc.exe does not print Linux's report")

    # The user's files: the settings folder, and formulas kept beside the
    # program (where the folder can be written, as it can under Wine).
    ours="$appdata/nubexora/Hyetora"
    mkdir -p "$ours"
    printf '[LastData]\r\nProvince=北京\r\n' >"$ours/options.ini"
    printf 'formula of the user\r\n' >"$programs/自定义暴雨强度公式.txt"
    local before
    before="$(cd "$ours" && sha256sum options.ini)"
    env -u WINEPATH $wine "$programs/uninstall.exe" /S >"$logs/uninstall.out" 2>&1
    # The uninstaller runs a copy of itself from the temporary folder.
    for _ in $(seq 1 60); do
        [ -f "$programs/uninstall.exe" ] || break
        sleep 1
    done
    [ ! -f "$programs/Ombrolex.exe" ] && [ ! -f "$programs/uninstall.exe" ] && [ ! -d "$programs/plugins" ] ||
        failed+=("the uninstaller left program files")
    [ -f "$programs/自定义暴雨强度公式.txt" ] || failed+=("the uninstaller deleted the user's formulas beside the program")
    [ "$(cd "$ours" && sha256sum options.ini 2>/dev/null)" = "$before" ] ||
        failed+=("the uninstaller changed the user's settings folder")
    rm -rf "$programs" "$ours"

    if [ ${#failed[@]} -eq 0 ]; then
        echo "installer: silent install, the installed ombrolex-calc.exe, silent uninstall keeping the user's files: passed"
    else
        printf 'installer: %s\n' "${failed[@]}"
        failures+=(install)
    fi
}

parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(tests panel window install)
"$repo/scripts/windows/package.sh" >"$logs/package.out" 2>&1 || {
    tail -30 "$logs/package.out"
    echo "The Windows build or its package failed (see $logs/package.out)."
    exit 1
}
start=$SECONDS
for part in "${parts[@]}"; do
    "run_$part"
done
wineserver -k 2>/dev/null
echo "Wine run: $((SECONDS - start)) s"
if [ ${#failures[@]} -gt 0 ]; then
    echo "Failed: ${failures[*]}"
    exit 1
fi
