#!/usr/bin/env bash
# Builds the Debian package as a distribution would: a build directory of its
# own, configured with the compiler and linker flags of dpkg-buildflags with
# every hardening feature on (fortified functions, strong stack protector,
# full RELRO with BIND_NOW, PIE), then cpack. The package is left in the
# output directory as zop_<version>_<architecture>.deb.
#
# Usage: make_deb.sh <build directory> [<output directory>, the build directory]
#        JOBS=<n> for the number of parallel compile jobs (nproc)
set -euo pipefail

if (($# < 1 || $# > 2)); then
  echo "usage: $0 <build directory> [<output directory>]" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1" "${2:-$1}"
build_dir=$(cd "$1" && pwd)
output_dir=$(cd "${2:-$1}" && pwd)

# Each tool, then its package; cpack runs file to find the programs whose
# libraries the package must depend on.
for entry in "dpkg-buildflags dpkg-dev" "dpkg-shlibdeps dpkg-dev" "file file"; do
  read -r tool package <<<"$entry"
  command -v "$tool" >/dev/null ||
    { echo "$0: $tool is missing: install $package (apt-get install $package)" >&2; exit 1; }
done

# dpkg-buildflags maps the directory it runs in out of the debugging
# information, so it runs in the source directory.
cd "$source_dir"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)

# Build type None: the flags above are the only ones, as in a Debian build.
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
  -DZOP_BENCH=OFF -DZOP_FUZZ=OFF \
  "-DCMAKE_CXX_FLAGS=$cppflags $cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags"
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}"
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$output_dir"
