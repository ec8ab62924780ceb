# Debian 12 packages the build and the tests need, and a function that installs the missing ones.
# Sourced by ./run and ./check.

# Building the program and its .deb (dpkg-dev's dpkg-shlibdeps finds the package's dependencies).
TELLURA_BUILD_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libimagequant-dev
    qt6-image-formats-plugins qt6-gtk-platformtheme
    fonts-dejavu-core fonts-liberation
    dpkg-dev
)
# Running the tests and the benchmarks: a real X server for the end-to-end test and the tools that drive it, and
# other programs that must read our bitmaps back, and the desktop's validators of the installed metadata.
TELLURA_TEST_PACKAGES=(
    xvfb xauth xdotool x11-utils imagemagick python3-pil libjpeg-turbo-progs libbenchmark-dev clang-format
    desktop-file-utils appstream
)
# The picture fuzzer, which CI builds with Clang and runs on its seeds for a few minutes.
TELLURA_FUZZ_PACKAGES=(
    clang libclang-rt-14-dev libfuzzer-14-dev
)

# The Windows stage (packaging/windows/): the MinGW-w64 cross compilers with posix threads, the installer builder, the
# ZIP writer, dpkg-source for Debian's source packages, and Wine to run the Windows build's tests.
TELLURA_WINDOWS_PACKAGES=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    nsis zip xz-utils dpkg-dev wine wine64 libjpeg62-turbo
)

tellura_missing_packages() {
    local pkg missing=()
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'ok installed'; then
            missing+=("$pkg")
        fi
    done
    printf '%s\n' "${missing[@]}"
}

# Installs the missing packages with apt-get when run as root; otherwise prints the exact command and fails.
tellura_install_packages() {
    local missing
    mapfile -t missing < <(tellura_missing_packages "$@" | sed '/^$/d')
    [ "${#missing[@]}" -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        apt-get install -y -q --no-install-recommends "${missing[@]}"
    else
        echo "These packages are missing. Install them with:" >&2
        echo "    sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
}
