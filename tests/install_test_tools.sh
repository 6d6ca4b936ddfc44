#!/usr/bin/env bash
# Makes sure every tool the tests use is on this machine: each missing Debian
# package is installed (as root, with apt-get), or, without root, the run
# stops at once with the exact command to install them. No test is skipped
# for a missing tool.
set -euo pipefail
cd "$(dirname "$0")/.."

# One package a line: the package, then a file it installs that shows it is there.
packages=(
  "cmake /usr/bin/cmake"
  "ninja-build /usr/bin/ninja"
  "g++ /usr/bin/g++"
  "pkg-config /usr/bin/pkg-config"
  "libncurses-dev /usr/include/term.h"
  "libarchive-dev /usr/include/archive.h"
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
  "less /usr/bin/less"
  "valgrind /usr/bin/valgrind"
  "clang /usr/bin/clang++"
  "libclang-rt-14-dev /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a"
  "emscripten /usr/bin/em++"
  "node-acorn /usr/share/nodejs/acorn/package.json"
  "unifont /usr/share/unifont/unifont.hex"
  "nodejs /usr/bin/node"
  "npm /usr/bin/npm"
  "chromium /usr/bin/chromium"
  # The aarch64 cross build, its tests run under qemu-user on the arm64
  # libraries of multiarch (cmake/aarch64-linux-gnu.cmake).
  "g++-aarch64-linux-gnu /usr/bin/aarch64-linux-gnu-g++"
  "libncurses-dev:arm64 /usr/lib/aarch64-linux-gnu/pkgconfig/tinfo.pc"
  "libgtest-dev:arm64 /usr/lib/aarch64-linux-gnu/libgtest.a"
  "libstdc++6:arm64 /usr/lib/aarch64-linux-gnu/libstdc++.so.6"
  "libarchive-dev:arm64 /usr/lib/aarch64-linux-gnu/pkgconfig/libarchive.pc"
  "qemu-user-static /usr/bin/qemu-aarch64-static"
)

missing=()
for entry in "${packages[@]}"; do
  read -r package witness <<<"$entry"
  [[ -e $witness ]] || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

# Packages of arm64 come only once dpkg knows that architecture.
add_arm64=false
if [[ " ${missing[*]}" == *:arm64* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  add_arm64=true
fi

if ((EUID != 0)); then
  echo "The tests need these packages, which are missing: ${missing[*]}" >&2
  # The same commands as for root below.
  first="sudo apt-get update"
  $add_arm64 && first="sudo dpkg --add-architecture arm64 && $first"
  echo "Install them with:  $first && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "Installing the packages the tests need: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if $add_arm64; then
  echo "Adding the architecture arm64 to dpkg, for the aarch64 cross build"
  dpkg --add-architecture arm64
fi
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
