#!/usr/bin/env bash
# Builds the Debian package as `make deb` does and checks it as a distribution
# would: lintian reports no error and no warning, hardening-check passes on the
# program it installs, the program is stripped and needs no C++ runtime, the
# package depends on exactly the libraries the program links, its version and
# dates are the project's, and the packaged program reads the packaged issue.
#
# Usage: package_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/lib.sh"
e2e_begin package "$@"

# --- The package, built as `make deb` builds it ---------------------------------
JOBS=4 bash "$source_dir/cmake/make_deb.sh" "$work/build" "$work/deb" >"$work/make_deb.log" 2>&1 ||
  fail "make_deb.sh: $(tail -n 30 "$work/make_deb.log")"
debs=("$work"/deb/zop_*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "make_deb.sh made no single zop_*.deb"
deb=${debs[0]}
[[ $(dpkg-deb -f "$deb" Package) == zop ]] || fail "the package is not named zop"
root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
binary=$root/usr/bin/zop

issue_files=(README.007 FILE1.007 FILE2.007 FILE3.007 FILE4.007 FILE5.007 FILE6.007
             CONTACT.007 DISTRIB.007 BBSLIST.FRM)
for path in usr/bin/zop usr/share/man/man1/zop.1.gz usr/share/doc/zop/copyright \
            usr/share/doc/zop/changelog.gz "${issue_files[@]/#/usr/share/zop/issue/}"; do
  [[ -f $root/$path ]] || fail "the package does not hold /$path"
done

# --- lintian: no error, no warning; informational tags are listed ----------------
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.txt" 2>"$work/lintian.err" ||
  fail "lintian: $(cat "$work/lintian.txt" "$work/lintian.err")"
grep -q '^[EW]:' "$work/lintian.txt" && fail "lintian: $(cat "$work/lintian.txt")"
sed 's/^/lintian: /' "$work/lintian.txt"

# --- hardening-check on the packaged program -------------------------------------
# Control-flow protection needs C start-up files built for it; where the
# system's are not (Debian 12), no program can pass that check, so it is left out.
hardening_options=()
if ! readelf -n "$(g++ -print-file-name=Scrt1.o)" | grep -q 'x86 feature: IBT, SHSTK'; then
  hardening_options+=(--nocfprotection)
  echo "hardening-check: control-flow protection not checked: the C start-up files lack IBT and SHSTK"
fi
hardening-check "${hardening_options[@]}" "$binary" >"$work/hardening.txt" 2>&1 ||
  fail "hardening-check: $(cat "$work/hardening.txt")"

# --- Stripped, and no C++ runtime, neither linked nor built in ---------------------
sections=$(readelf -S --wide "$binary") || fail "readelf -S failed"
grep -qE ' \.(debug_[a-z_]+|symtab|comment) ' <<<"$sections" &&
  fail "the packaged zop keeps symbols, debugging information or .comment: $sections"
needed=$(objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }')
grep -qE '^lib(stdc\+\+|gcc_s)\.' <<<"$needed" && fail "the packaged zop links a C++ runtime: $needed"
grep -qa '__gxx_personality_v0\|St9exception' "$binary" &&
  fail "the packaged zop holds a copy of the C++ runtime"

# --- Depends: a package for every library the program links or loads, and no other
package_of() {
  local path real
  real=$(realpath "$1")
  for path in "$1" "$real" "${real#/usr}"; do
    dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1 | grep . && return 0
  done
  return 1
}
dpkg-deb -f "$deb" Depends | tr ',|' '\n' | sed 's/^ *//; s/[ (].*//' | sed '/^$/d' >"$work/depends.txt"
: >"$work/owners.txt"
for library in $needed; do
  # ldd names most libraries by soname, the dynamic loader by its path.
  library_path=$(ldd "$binary" |
    awk -v lib="$library" '$1 == lib { print $3 } $1 ~ ("/" lib "$") { print $1 }')
  [[ -n $library_path ]] || fail "ldd does not resolve $library"
  owner=$(package_of "$library_path") || fail "no installed package owns $library_path"
  echo "$owner" >>"$work/owners.txt"
  grep -qxF "$owner" "$work/depends.txt" ||
    fail "zop links $library (from $owner), but the package depends on: $(paste -sd' ' "$work/depends.txt")"
done
# The library zop loads to read an archive, by the file name in the binary.
loaded=$(strings -a "$binary" | grep -x 'libarchive\.so\.[0-9]*') || fail "zop names no libarchive to load"
# ldconfig by its full path: /sbin is not on an ordinary user's PATH.
loaded_path=$(/sbin/ldconfig -p | awk -v lib="$loaded" '$1 == lib { print $NF; exit }')
[[ -n $loaded_path ]] || fail "$loaded is not installed"
owner=$(package_of "$loaded_path") || fail "no installed package owns $loaded_path"
echo "$owner" >>"$work/owners.txt"
grep -qxF "$owner" "$work/depends.txt" ||
  fail "zop loads $loaded (from $owner), but the package depends on: $(paste -sd' ' "$work/depends.txt")"
while read -r dependency; do
  grep -qxF "$dependency" "$work/owners.txt" ||
    fail "the package depends on $dependency, whose libraries zop does not link ($(paste -sd' ' <<<"$needed"))"
done <"$work/depends.txt"
# The archives are read through the distribution's libarchive.
grep -qxF libarchive13 "$work/depends.txt" ||
  fail "the package does not depend on libarchive13: $(paste -sd' ' "$work/depends.txt")"

# --- One version and one release date, the project's --------------------------------
version=$(sed -n 's/^project(zop VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
release_date=$(sed -n 's/^set(ZOP_RELEASE_DATE \([0-9-]*\))$/\1/p' "$source_dir/CMakeLists.txt")
[[ -n $version && -n $release_date ]] || fail "no project version or ZOP_RELEASE_DATE in CMakeLists.txt"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] ||
  fail "the package's version $(dpkg-deb -f "$deb" Version) is not the project's $version"
title_line=$(zcat "$root/usr/share/man/man1/zop.1.gz" | grep -m 1 '^\.TH ')
[[ $title_line == ".TH ZOP 1 $release_date \"ZOP $version\" \"User Commands\"" ]] ||
  fail "the man page's title line is $title_line"
entry=$(zcat "$root/usr/share/doc/zop/changelog.gz")
[[ $(head -n 1 <<<"$entry") == "zop ($version) "* ]] || fail "the changelog's first entry is not $version: $entry"
changelog_date=$(LC_ALL=C date -u -R -d "$release_date")
[[ $(grep -m 1 '^ -- ' <<<"$entry") == *">  $changelog_date" ]] ||
  fail "the changelog's first entry is not dated $changelog_date: $entry"

# --- The packaged program on the packaged issue, in tmux ------------------------------
zop=$binary
issue=$root/usr/share/zop/issue
start_zop
pass_title
wait_for_text "File being viewed -- README.007" 30 || fail "the editorial is not shown"
leave_program
exit_code=$(wait_for_exit 30)
[[ $exit_code == 0 ]] || fail "the packaged zop ended with exit code $exit_code, expected 0"

echo "PASS: the package is lintian-clean and hardened, its zop needs only $(paste -sd' ' <<<"$needed")" \
  "and read the packaged issue"
