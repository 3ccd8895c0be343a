#!/usr/bin/env bash
# One-step set-up, build and run of Ostrel on Debian 12.
#   ./build.sh run    install what is missing, build, start the program with its simulated cameras
#   ./build.sh test   install what is missing, build, run the whole test suite (offscreen)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config
          qtbase5-dev libqt5svg5-dev qt5-image-formats-plugins
          libexiv2-dev libcfitsio-dev libudev-dev libbenchmark-dev
          libtiff-dev libpng-dev libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
          libopencv-core-dev libopencv-imgproc-dev python3
          dbus-daemon fonts-noto-core fonts-noto-cjk clang libclang-rt-14-dev)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build --parallel "$(nproc)"
}

# The readers of outside files (frame decoder, video-class id table, inspection
# projects, classifier model) under libFuzzer with clang, a few seconds each on
# their corpus; only their own few sources are built.
fuzz() {
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DOSTREL_FUZZ=ON -DOSTREL_BENCH=OFF >/dev/null
    cmake --build build-fuzz --parallel "$(nproc)" --target ostrel_quick_fuzzers
    (cd build-fuzz && ctest --output-on-failure -L fuzz)
}

case "${1:-}" in
run)
    install_packages
    build
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
        echo "No display found: starting Ostrel on the offscreen platform."
        export QT_QPA_PLATFORM=offscreen
    fi
    exec build/out/bin/Ostrel
    ;;
test)
    install_packages
    build
    export QT_QPA_PLATFORM=offscreen
    fuzz
    cd build && ctest --output-on-failure --parallel "$(nproc)"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
