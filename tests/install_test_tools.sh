#!/usr/bin/env bash
# Makes sure every tool of the lists named as arguments is on this machine:
# each missing Debian package is installed (as root, with apt-get), or,
# without root, the run stops at once with the exact command to install them.
# No test is skipped for a missing tool.
#
# Usage: install_test_tools.sh [LIST...]   (build test, unless told)
#   build  what any build of the reader needs
#   test   what `make test` runs besides: the tests, the package and the page
#   bench  what `make bench` runs besides
#   ci     what only CI runs: the fuzzing runtime and the aarch64 cross build
# shellcheck disable=SC2034  # the lists are read by their names (declare -n)
set -euo pipefail
cd "$(dirname "$0")/.."

# One package a line: the package, then a file it installs that shows it is there.
build=(
  "cmake /usr/bin/cmake"
  "ninja-build /usr/bin/ninja"
  "g++ /usr/bin/g++"
  "pkg-config /usr/bin/pkg-config"
  "libncurses-dev /usr/include/term.h"
  "libarchive-dev /usr/include/archive.h"
)
test=(
  "libarchive-tools /usr/bin/bsdtar"
  "libgtest-dev /usr/include/gtest/gtest.h"
  "libbenchmark-dev /usr/include/benchmark/benchmark.h"
  "tmux /usr/bin/tmux"
  "man-db /usr/bin/man"
  "groff-base /usr/bin/groff"
  "dpkg-dev /usr/bin/dpkg-shlibdeps"
  "file /usr/bin/file"
  "lintian /usr/bin/lintian"
  "devscripts /usr/bin/hardening-check"
  "python3 /usr/bin/python3"
  "util-linux /usr/bin/setpriv"
  "e2fsprogs /usr/bin/chattr"
  "procps /bin/ps"
  "valgrind /usr/bin/valgrind"
  "emscripten /usr/bin/em++"
  "node-acorn /usr/share/nodejs/acorn/package.json"
  "unifont /usr/share/unifont/unifont.hex"
  "nodejs /usr/bin/node"
  "npm /usr/bin/npm"
  "chromium /usr/bin/chromium"
)
bench=(
  "libbenchmark-dev /usr/include/benchmark/benchmark.h"
  "less /usr/bin/less"
)
ci=(
  # The clang build and the fuzz targets with their libFuzzer runtime.
  "clang /usr/bin/clang++"
  "libclang-rt-14-dev /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a"
  # The aarch64 cross build, its tests run under qemu-user on the arm64
  # libraries of multiarch (cmake/aarch64-linux-gnu.cmake).
  "g++-aarch64-linux-gnu /usr/bin/aarch64-linux-gnu-g++"
  "libncurses-dev:arm64 /usr/lib/aarch64-linux-gnu/pkgconfig/tinfo.pc"
  "libgtest-dev:arm64 /usr/lib/aarch64-linux-gnu/libgtest.a"
  "libstdc++6:arm64 /usr/lib/aarch64-linux-gnu/libstdc++.so.6"
  "libarchive-dev:arm64 /usr/lib/aarch64-linux-gnu/pkgconfig/libarchive.pc"
  "qemu-user-static /usr/bin/qemu-aarch64-static"
)

(($# > 0)) || set -- build test
missing=()
for name in "$@"; do
  if [[ ! $name =~ ^(build|test|bench|ci)$ ]]; then
    echo "$0: no list '$name'; the lists are build, test, bench and ci" >&2
    exit 2
  fi
  declare -n list=$name
  for entry in "${list[@]}"; do
    read -r package witness <<<"$entry"
    [[ -e $witness || " ${missing[*]} " == *" $package "* ]] || missing+=("$package")
  done
  unset -n list
done
((${#missing[@]} == 0)) && exit 0

# Packages of arm64 come only once dpkg knows that architecture.
add_arm64=false
if [[ " ${missing[*]}" == *:arm64* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  add_arm64=true
fi

if ((EUID != 0)); then
  echo "These packages are missing: ${missing[*]}" >&2
  # The same commands as for root below.
  first="sudo apt-get update"
  $add_arm64 && first="sudo dpkg --add-architecture arm64 && $first"
  echo "Install them with:  $first && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "Installing the missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if $add_arm64; then
  echo "Adding the architecture arm64 to dpkg, for the aarch64 cross build"
  dpkg --add-architecture arm64
fi
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
