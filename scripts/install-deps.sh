#!/usr/bin/env bash
# Installs what is missing, on Debian.
#
#   install-deps.sh --example   what building and running the programs needs
#   install-deps.sh [--tests]   that and the tools only the tests, the sanitizer
#                               and fuzz build and the benchmarks use
#
# When another install holds the package manager's locks (the dpkg frontend
# lock, the lock of the package lists), it waits for them, up to ten minutes,
# instead of failing.
set -euo pipefail
# The compiler and build tools, the libraries the window layer and the plot
# files link (SDL2, FreeType, OpenGL and GLU, zlib, libdeflate), and the Liberation fonts
# the programs' windows draw their texts with.
example_packages=(cmake ninja-build g++ zlib1g-dev libdeflate-dev libsdl2-dev libfreetype-dev libglu1-mesa-dev fonts-liberation2)
# ccache (rebuilds), clang and its sanitizer and fuzzer runtime, Google Test
# and Benchmark, EGL (the GL device tested without a display), the X11 fonts
# the BDF font step converts, the fonts and tools the tests compare with, the
# virtual display, the independent readers of every file format the library
# writes, and strace, with which tests watch or stop a program at one of its
# system calls.
test_packages=(ccache clang libclang-rt-14-dev libgtest-dev libbenchmark-dev libegl-dev libcairo2-dev hp2xx openjdk-17-jdk-headless xvfb xdotool x11-apps netpbm libgl1-mesa-dri hershey-fonts-data xfonts-75dpi pcf2bdf fonts-urw-base35 fonts-dejavu-core ghostscript qpdf poppler-utils libxml2-utils ipe libreoffice-impress-nogui libwmf-bin emf2svg librsvg2-bin pngcheck giflib-tools libtiff-tools libplplot-dev plplot-driver-cairo fitsverify assimp-utils qhull-bin ngspice strace)
case "${1:---tests}" in
  --example) packages=("${example_packages[@]}") ;;
  --tests) packages=("${example_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: install-deps.sh [--example | --tests]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
lock_wait=600
deadline=$((SECONDS + lock_wait))
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

# apt-get with its arguments. apt-get itself waits for the dpkg frontend lock
# (DPkg::Lock::Timeout) but not for every lock (apt-get update fails at once
# on the lock of the package lists): a failure that names a lock is tried
# again every few seconds until the deadline.
apt_get() {
  local status left
  while :; do
    left=$((deadline - SECONDS))
    ((left > 0)) || left=0
    status=0
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>&1 | tee "$log" || status=$?
    ((status != 0)) || return 0
    if ! grep -qE "Could not get lock|Unable to lock|Unable to acquire the dpkg frontend lock|is another process using it" "$log"; then
      return "$status"
    fi
    if ((SECONDS >= deadline)); then
      echo "install-deps: the package manager stayed locked by another process for ${lock_wait} s" >&2
      return "$status"
    fi
    echo "install-deps: the package manager is busy with another install; waiting" >&2
    sleep 5
  done
}

apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
