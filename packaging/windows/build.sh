#!/usr/bin/env bash
# Cross-builds Tellura! for 64-bit Windows on Debian 12 and writes into build-windows/:
#   Tellura-<version>-win64-setup.exe   the installer (NSIS)
#   Tellura-<version>-win64.zip         the portable program: both executables with every DLL and plug-in they load
#
# Qt for MinGW comes from TELLURA_QT_MINGW (a Qt install folder) when it is set; else the prebuilt archive
# qt6-mingw-6.4.2.tar.xz in shared/toolchains/ beside the clone (or one folder up) or TELLURA_QT_MINGW_ARCHIVE is unpacked into the
# cache folder; else qtbase is built from Debian's source package into the cache folder (one to two and a half hours
# on two cores, once). libimagequant is built from Debian's source package, static, once.
#
# Environment:
#   TELLURA_WINDOWS_OUT     the output folder (build-windows/ in the clone)
#   TELLURA_WINDOWS_CACHE   what later runs reuse: the unpacked Qt, libimagequant (.cache/windows/ in the clone)
#   TELLURA_WINDOWS_TESTS   ON (the default) also builds the tests that run under Wine
#
# "build.sh --qt-available" only says in one line which Qt for MinGW a build would use, and exits 1 when it would
# have to build one from source.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
here="$repo/packaging/windows"
out=${TELLURA_WINDOWS_OUT:-$repo/build-windows}
cache=${TELLURA_WINDOWS_CACHE:-$repo/.cache/windows}
tests=${TELLURA_WINDOWS_TESTS:-ON}
triplet=x86_64-w64-mingw32
qt_version=6.4.2
iq_version=2.17.0
jobs=$(nproc 2>/dev/null || echo 2)

# The archive of the prebuilt Qt: the shared toolchain folder sits beside the clone (or beside the folder of work
# trees that holds it).
qt_archive() {
    local dir
    if [ -n "${TELLURA_QT_MINGW_ARCHIVE:-}" ]; then
        echo "$TELLURA_QT_MINGW_ARCHIVE"
        return
    fi
    for dir in "$repo/.." "$repo/../.."; do
        if [ -f "$dir/shared/toolchains/qt6-mingw-$qt_version.tar.xz" ]; then
            echo "$(cd "$dir/shared/toolchains" && pwd)/qt6-mingw-$qt_version.tar.xz"
            return
        fi
    done
}

if [ "${1:-}" = --qt-available ]; then
    if [ -n "${TELLURA_QT_MINGW:-}" ]; then
        echo "Qt for MinGW from TELLURA_QT_MINGW=$TELLURA_QT_MINGW"
    elif [ -f "$cache/qt6-mingw-$qt_version/.tellura-complete" ]; then
        echo "Qt for MinGW from the cache, $cache/qt6-mingw-$qt_version"
    elif [ -n "$(qt_archive)" ] && [ -f "$(qt_archive)" ]; then
        echo "Qt for MinGW from $(qt_archive)"
    else
        echo "no Qt for MinGW: TELLURA_QT_MINGW is not set and there is no shared/toolchains/qt6-mingw-$qt_version.tar.xz beside the clone"
        exit 1
    fi
    exit 0
fi

source "$repo/scripts/packages.sh"
tellura_install_packages "${TELLURA_BUILD_PACKAGES[@]}" "${TELLURA_WINDOWS_PACKAGES[@]}"

say() { printf '== %s\n' "$*"; }
die() {
    printf 'build.sh: %s\n' "$*" >&2
    exit 1
}

mkdir -p "$out" "$cache"
out=$(cd "$out" && pwd)
cache=$(cd "$cache" && pwd)

# apt-get with its own source list and state under the cache folder: it fetches Debian's source packages (deb-src of
# the same archive as the machine's own lines) without touching the machine's apt configuration, and apt checks each
# file against the archive's signed index as usual.
apt_source() {
    local apt="$cache/apt" line
    if [ ! -d "$apt/lists" ] || [ -z "$(ls "$apt/lists" 2>/dev/null | grep -i sources)" ]; then
        mkdir -p "$apt/etc/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
        : >"$apt/etc/sources.list"
        : >"$apt/etc/sources.list.d/deb-src.sources"
        # deb822 files: every stanza of Types: deb becomes deb-src.
        for line in /etc/apt/sources.list.d/*.sources; do
            [ -f "$line" ] || continue
            sed -e 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$line" >>"$apt/etc/sources.list.d/deb-src.sources"
            echo >>"$apt/etc/sources.list.d/deb-src.sources"
        done
        # One-line lists: "deb URI suite components" becomes "deb-src URI suite components".
        if [ -f /etc/apt/sources.list ]; then
            sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$apt/etc/sources.list"
        fi
        for line in /etc/apt/sources.list.d/*.list; do
            [ -f "$line" ] || continue
            sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$line" >>"$apt/etc/sources.list"
        done
    fi
    local opts=(-q -o "Dir::Etc::SourceList=$apt/etc/sources.list" -o "Dir::Etc::SourceParts=$apt/etc/sources.list.d"
                -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
    if [ -z "$(ls "$apt/lists" | grep -i sources)" ]; then
        apt-get "${opts[@]}" update
    fi
    (cd "$2" && apt-get "${opts[@]}" source "$1")
}

# --- Qt ------------------------------------------------------------------------------------------------------------
qt_from_source() {
    local prefix=$1 work="$cache/qt-source"
    say "Building qtbase $qt_version for Windows from Debian's source (takes hours; once)"
    mkdir -p "$work"
    if [ ! -d "$work/qt6-base-$qt_version+dfsg" ]; then
        apt_source "qt6-base=$qt_version+dfsg-10" "$work" || apt_source qt6-base "$work"
    fi
    local src
    src=$(ls -d "$work"/qt6-base-*/ | head -n 1)
    # Qt 6.4.2's Windows platform plug-in names OpenGL classes under dynamicgl even when OpenGL is off.
    sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
        "$src/src/plugins/platforms/windows/qwindowswindow.cpp"
    cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
        -DTELLURA_QT_MINGW="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -print-multiarch)/cmake" -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DFEATURE_tabletevent=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF -DFEATURE_sql=OFF \
        -DFEATURE_xml=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_zstd=OFF
    cmake --build "$work/build" --parallel "$jobs"
    cmake --install "$work/build"
    touch "$prefix/.tellura-complete"
}

find_qt() {
    if [ -n "${TELLURA_QT_MINGW:-}" ]; then
        [ -f "$TELLURA_QT_MINGW/lib/cmake/Qt6/Qt6Config.cmake" ] ||
            die "TELLURA_QT_MINGW=$TELLURA_QT_MINGW is not a Qt 6 install folder (no lib/cmake/Qt6/Qt6Config.cmake)"
        qt=$(cd "$TELLURA_QT_MINGW" && pwd)
        return
    fi
    qt="$cache/qt6-mingw-$qt_version"
    [ -f "$qt/.tellura-complete" ] && return
    local archive
    archive=$(qt_archive)
    rm -rf "$qt"
    if [ -f "$archive" ]; then
        say "Unpacking $(basename "$archive") into $cache"
        local tmp="$cache/qt-unpack.$$"
        rm -rf "$tmp" && mkdir -p "$tmp"
        tar -xJf "$archive" -C "$tmp"
        mv "$tmp/qt6-mingw-$qt_version" "$qt"
        rm -rf "$tmp"
        touch "$qt/.tellura-complete"
    else
        qt_from_source "$qt"
    fi
}

# --- libimagequant ---------------------------------------------------------------------------------------------------
# Built static, without OpenMP: the sprites are quantised on one thread so that every build writes the same bytes, and
# no OpenMP runtime DLL has to ship. The optimisation flags are those of the library's own configure script, as
# Debian's package builds it.
build_imagequant() {
    deps="$cache/deps"
    # The stamp names the way the library is built as well, so that a cache from an earlier way is built again.
    local stamp="$deps/.imagequant-$iq_version-glibc-qsort"
    [ -f "$deps/lib/libimagequant.a" ] && [ -f "$stamp" ] && return
    say "Building libimagequant $iq_version for Windows from Debian's source"
    local work="$cache/imagequant-source"
    if [ ! -d "$work/libimagequant-$iq_version" ]; then
        rm -rf "$work" && mkdir -p "$work"
        apt_source "libimagequant=$iq_version-1" "$work" || apt_source libimagequant "$work"
    fi
    local src="$work/libimagequant-$iq_version" obj="$work/obj" file
    [ -d "$src" ] || die "Debian's libimagequant source did not unpack into $src"
    rm -rf "$obj" && mkdir -p "$obj" "$deps/lib/pkgconfig" "$deps/include" "$deps/licences"
    # libimagequant orders its palette with qsort(), whose order among equals differs between C libraries: it gets
    # the same merge sort as glibc's (imagequant-qsort.c), so that a sprite is the same file on Windows and Linux.
    for file in pam mediancut blur mempool kmeans nearest libimagequant; do
        "$triplet-gcc-posix" -std=c99 -O3 -DNDEBUG -fno-math-errno -funroll-loops -fomit-frame-pointer -Wall \
            -DUSE_SSE=1 -msse -mfpmath=sse -Dqsort=tellura_iq_qsort -c "$src/$file.c" -o "$obj/$file.o"
    done
    "$triplet-gcc-posix" -std=c99 -O2 -Wall -Wextra -Werror -c "$here/imagequant-qsort.c" -o "$obj/imagequant-qsort.o"
    rm -f "$deps/lib/libimagequant.a"
    "$triplet-ar" rcs "$deps/lib/libimagequant.a" "$obj"/*.o
    cp "$src/libimagequant.h" "$deps/include/"
    cp "$src/COPYRIGHT" "$deps/licences/libimagequant.txt"
    cat >"$deps/lib/pkgconfig/imagequant.pc" <<EOF
prefix=$deps
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: imagequant
Description: Small, portable C library for high-quality conversion of RGBA images to 8-bit indexed-color images
Version: $iq_version
Libs: -L\${libdir} -limagequant
Cflags: -I\${includedir}
EOF
    rm -f "$deps"/.imagequant-*
    touch "$stamp"
}

# --- the programs ----------------------------------------------------------------------------------------------------
build_programs() {
    say "Building Tellura! for Windows in $out/build"
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # The libimagequant built above runs on the calling thread alone (no OpenMP), so the programs need no OpenMP
    # runtime either: without this the encoder would find MinGW's and ship libgomp for nothing.
    PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" PKG_CONFIG_PATH="" \
        cmake -S "$repo" -B "$out/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
        -DTELLURA_QT_MINGW="$qt" -DTELLURA_WINDOWS_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release \
        -DTELLURA_WERROR=ON -DTELLURA_BUILD_BENCH=OFF -DBUILD_TESTING="$tests" -DCMAKE_DISABLE_FIND_PACKAGE_OpenMP=ON \
        "${launcher[@]}"
    local targets=(tellura tellura-compose)
    [ "$tests" = ON ] &&
        targets+=(tst_skewpicbox tst_catalogue tst_picturesurface tst_picturefiles tst_exportdescription tst_exportfolder
                  tst_face tst_framing tst_facesampler tst_facesfile tst_preview tst_assets tellura-artwork tst_compose
                  tst_console tst_fonts tst_previewwindow tst_faceeditor tst_screeneditor tst_faceview
                  tst_composearguments)
    PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" PKG_CONFIG_PATH="" \
        cmake --build "$out/build" --parallel "$jobs" --target "${targets[@]}"
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/build/CMakeCache.txt")
    [ -n "$version" ] || die "no project version in $out/build/CMakeCache.txt"
}

# --- the portable folder ---------------------------------------------------------------------------------------------
# The DLLs an executable or DLL imports, by name, as objdump prints them.
imports() { "$triplet-objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }

stage_programs() {
    stage="$out/stage/Tellura-$version-win64"
    say "Collecting the portable program in $stage"
    rm -rf "$out/stage" && mkdir -p "$stage"/{platforms,styles,imageformats,licences}
    # Qt's project set-up puts every executable of a Windows build at the top of the build folder, next to its DLLs.
    cp "$out/build/tellura.exe" "$out/build/tellura-compose.exe" "$stage/"
    cp "$qt"/bin/Qt6Core.dll "$qt"/bin/Qt6Gui.dll "$qt"/bin/Qt6Widgets.dll "$stage/"
    # The Windows platform (and offscreen, for running without a desktop), the native look for the dialogs, and the
    # image readers of the formats the program opens besides BMP and PNG (built into Qt Gui).
    cp "$qt"/plugins/platforms/{qwindows,qoffscreen}.dll "$stage/platforms/"
    cp "$qt"/plugins/styles/qwindowsvistastyle.dll "$stage/styles/"
    cp "$qt"/plugins/imageformats/{qjpeg,qgif,qico}.dll "$stage/imageformats/"
    local gcc_dir dll
    gcc_dir=$(dirname "$("$triplet-g++-posix" -print-libgcc-file-name)")
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll; do cp "$gcc_dir/$dll" "$stage/"; done
    cp "/usr/$triplet/lib/libwinpthread-1.dll" "$stage/"
    "$triplet-strip" --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll

    # Every DLL that anything here imports must be here or be part of Windows itself: Wine's own copies of Windows'
    # DLLs stand for the list of those, and the api-ms-win-* names are Windows' API sets, which the loader resolves.
    local system_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows file name missing=()
    while IFS= read -r -d '' file; do
        while IFS= read -r name; do
            [ -f "$stage/$name" ] && continue
            case ${name,,} in api-ms-win-* | ext-ms-win-*) continue ;; esac
            [ -n "$(find "$system_dlls" -maxdepth 1 -iname "$name" -print -quit)" ] && continue
            missing+=("$(basename "$file") needs $name")
        done < <(imports "$file")
    done < <(find "$stage" \( -name '*.exe' -o -name '*.dll' \) -print0)
    [ "${#missing[@]}" -eq 0 ] || die "DLLs missing from the package: ${missing[*]}"

    # Licences: the program's, and those of everything that ships with it (Qt with its bundled libjpeg-turbo, libpng,
    # zlib, FreeType and HarfBuzz; libimagequant; the GCC runtime and winpthreads).
    cp "$repo/LICENSE" "$stage/LICENSE.txt"
    cp /usr/share/doc/libqt6core6/copyright "$stage/licences/Qt.txt"
    cp /usr/share/doc/libjpeg62-turbo/copyright "$stage/licences/libjpeg-turbo.txt"
    cp "$deps/licences/libimagequant.txt" "$stage/licences/libimagequant.txt"
    cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/GCC-runtime.txt"
    cp /usr/share/doc/mingw-w64-common/copyright "$stage/licences/mingw-w64.txt"
    cp /usr/share/common-licenses/LGPL-3 "$stage/licences/LGPL-3.txt"
    cp /usr/share/common-licenses/GPL-2 "$stage/licences/GPL-2.txt"
    cp /usr/share/common-licenses/GPL-3 "$stage/licences/GPL-3.txt"
    # Windows' own editors want CR LF.
    sed -i 's/\r\?$/\r/' "$stage/LICENSE.txt" "$stage"/licences/*.txt
}

write_zip() {
    zip_file="$out/Tellura-$version-win64.zip"
    say "Writing $zip_file"
    rm -f "$zip_file"
    (cd "$out/stage" && zip -q -r -X -9 "$zip_file" "Tellura-$version-win64")
}

write_installer() {
    setup_file="$out/Tellura-$version-win64-setup.exe"
    say "Writing $setup_file"
    rm -f "$setup_file"
    # The installer lists every file it writes, and the uninstaller deletes exactly those.
    local lists="$out/nsis" file dir
    rm -rf "$lists" && mkdir -p "$lists"
    : >"$lists/install.nsh"
    : >"$lists/uninstall.nsh"
    while IFS= read -r file; do
        dir=$(dirname "$file")
        echo "SetOutPath \"\$INSTDIR$([ "$dir" = . ] || echo "\\${dir//\//\\}")\"" >>"$lists/install.nsh"
        echo "File \"$stage/$file\"" >>"$lists/install.nsh"
        echo "Delete \"\$INSTDIR\\${file//\//\\}\"" >>"$lists/uninstall.nsh"
    done < <(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
    while IFS= read -r dir; do
        echo "RMDir \"\$INSTDIR\\${dir//\//\\}\"" >>"$lists/uninstall.nsh"
    done < <(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r)
    makensis -V2 -NOCD -INPUTCHARSET UTF8 \
        "-DVERSION=$version" "-DSTAGE=$stage" "-DFILES=$lists" "-DOUTFILE=$setup_file" \
        "-DICON=$repo/assets/tellura.ico" "-DFINISH_PICTURE=$repo/assets/installer/finish.bmp" \
        "-DSIZE_KB=$(du -sk "$stage" | cut -f1)" "$here/tellura.nsi"
}

find_qt
build_imagequant
build_programs
stage_programs
write_zip
write_installer
say "Done: $(basename "$setup_file") ($(du -k "$setup_file" | cut -f1) KiB), $(basename "$zip_file") ($(du -k "$zip_file" | cut -f1) KiB)"
